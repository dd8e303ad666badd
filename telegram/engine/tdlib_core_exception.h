#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/errors.h"

namespace lumra::telegram {

// The engine's error. Its text is "TdlibCoreException[" + source + "] " + message.
class TdlibCoreException : public core::Error {
 public:
  TdlibCoreException(std::string message, std::string source, std::optional<int> code = {},
                     std::optional<int> clientId = {});

  // Takes message, code and client id from TDLib's `error` object.
  static TdlibCoreException fromTd(std::string source, const nlohmann::json& error);

  const std::string& message() const { return _message; }
  const std::string& source() const { return _source; }
  std::optional<int> code() const { return _code; }
  std::optional<int> clientId() const { return _clientId; }

 private:
  std::string _message;
  std::string _source;
  std::optional<int> _code;
  std::optional<int> _clientId;
};

}  // namespace lumra::telegram
