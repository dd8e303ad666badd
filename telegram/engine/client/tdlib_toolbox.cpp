/*
 * Looks up the live user manager for the toolbox's client id on each call and throws
 * TdlibCoreException when the lookup finds none.
 */
#include "telegram/engine/client/tdlib_toolbox.h"

#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

TdlibUserManager& TdlibToolbox::user() const {
  if (auto* user = TdlibMultiManager::instance().fromClientId(_clientId)) return *user;
  throw TdlibCoreException("Manager for " + std::to_string(_clientId) + " doesn't currently exist",
                           "TdlibToolbox");
}

}  // namespace lumra::telegram
