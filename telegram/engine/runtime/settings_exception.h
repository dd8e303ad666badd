#pragma once

#include <string>

#include "core/errors.h"

namespace lumra::telegram {

// A failure of the engine's settings store. Its text is "SettingsException[] " + message.
class SettingsException : public core::Error {
 public:
  explicit SettingsException(std::string message)
      : core::Error("SettingsException[] " + message), _message(std::move(message)) {}
  const std::string& message() const { return _message; }

 private:
  std::string _message;
};

}  // namespace lumra::telegram
