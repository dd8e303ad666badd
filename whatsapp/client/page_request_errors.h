#pragma once

#include "core/errors.h"

namespace lumra::whatsapp {

// What became of a request to the page when it has no result: a caller that acts on the page
// (a send above all) tells "nothing happened" from "something may have happened" by the type.

// The script ran in the page and threw; the message is the page's own error text.
class PageScriptError : public core::Error {
 public:
  using Error::Error;
};

// The request never reached the page, and never will: nothing of it ran.
class RequestNotRunError : public core::Error {
 public:
  using Error::Error;
};

// The request reached the page, or may have, but its answer was lost: it may have run, or may
// still run.
class OutcomeUnknownError : public core::UnconfirmedOutcomeError {
 public:
  using UnconfirmedOutcomeError::UnconfirmedOutcomeError;
};

// A text known not to have gone out: it never reached the page, or stopped before the send.
class MessageNotSentError : public core::Error {
 public:
  using Error::Error;
};

}  // namespace lumra::whatsapp
