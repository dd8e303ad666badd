/*
 * Builds the engine's error, either from its parts or from a TDLib `error` object, whose code and
 * client id stay empty when absent.
 */
#include "telegram/engine/tdlib_core_exception.h"

#include <nlohmann/json.hpp>

namespace lumra::telegram {

namespace {
// Tells an absent or non-integer field from a real 0, which a plain default would hide.
std::optional<int> intField(const nlohmann::json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<int>();
}
}  // namespace

// The base class is initialised first, so its text is built from `message` and `source` before
// they are moved into the fields.
TdlibCoreException::TdlibCoreException(std::string message, std::string source,
                                       std::optional<int> code, std::optional<int> clientId)
    : core::Error("TdlibCoreException[" + source + "] " + message),
      _message(std::move(message)),
      _source(std::move(source)),
      _code(code),
      _clientId(clientId) {}

TdlibCoreException TdlibCoreException::fromTd(std::string source, const nlohmann::json& error) {
  std::string message = error.value("message", std::string());
  return TdlibCoreException(std::move(message), std::move(source), intField(error, "code"),
                            intField(error, "@client_id"));
}

}  // namespace lumra::telegram
