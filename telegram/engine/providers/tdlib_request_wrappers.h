#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "telegram/engine/client/tdlib_toolbox.h"

namespace lumra::telegram {

// Who asked and for what, as a failed request's log line ("<source> Failed to get <subject>")
// and exception ("Got X instead of <expected>", with the source) name them.
struct TdlibRequestLabel {
  std::string source;
  QString subject;
  std::string expected;
};

// Sends `function` and yields the answer when it is a TDLib object of `type` ("messages").
// A TDLib error, another object or no answer within `timeout` (also: no toolbox, a detached
// provider) is logged and thrown as TdlibCoreException, as the label says.
QCoro::Task<nlohmann::json> tdlibGet(std::optional<TdlibToolbox> box, std::string type,
                                     nlohmann::json function, TdlibRequestLabel label,
                                     std::chrono::milliseconds timeout);
// The same with the source "TdlibGetWrapper", the expected class's name as subject and
// expected, and the default time-out.
QCoro::Task<nlohmann::json> tdlibGetAnySingle(std::optional<TdlibToolbox> box, std::string type,
                                              nlohmann::json function);
// Sends `function` and completes when TDLib answers `ok`; fails as above.
QCoro::Task<> tdlibOkAction(std::optional<TdlibToolbox> box, nlohmann::json function);

// Request operations for a provider that holds its toolbox in an AttachableBox.
template <typename Provider>
class TdlibUpdatesProviderTypicalWrappers {
 protected:
  QCoro::Task<nlohmann::json> tdlibGetAnySingleBasicWrapper(std::string type,
                                                            nlohmann::json function) const {
    return tdlibGetAnySingle(self().box(), std::move(type), std::move(function));
  }
  QCoro::Task<> tdlibOkActionWrapper(nlohmann::json function) const {
    return tdlibOkAction(self().box(), std::move(function));
  }

 private:
  const Provider& self() const { return static_cast<const Provider&>(*this); }
};

}  // namespace lumra::telegram
