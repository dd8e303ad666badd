#pragma once

#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "telegram/engine/client/tdlib_toolbox.h"

namespace lumra::telegram {

// Sends `function` and yields the answer when it is a TDLib object of `type` ("messages").
// A TDLib error, another object or no answer in time (also: no toolbox, a detached provider)
// is logged and thrown as TdlibCoreException with the source "TdlibGetWrapper".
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
