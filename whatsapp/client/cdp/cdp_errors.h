#pragma once

#include "core/errors.h"

namespace lumra::whatsapp::cdp {

// The DevTools connection failed, was closed, or the browser refused a command.
class DevToolsError : public core::Error {
 public:
  using Error::Error;
};

// A command or a wait got no answer within its time.
class TimeoutError : public DevToolsError {
 public:
  using DevToolsError::DevToolsError;
};

// A script threw in the page; the message is the page's own error text.
class PageError : public DevToolsError {
 public:
  using DevToolsError::DevToolsError;
};

}  // namespace lumra::whatsapp::cdp
