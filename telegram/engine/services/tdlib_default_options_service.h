#pragma once

#include "telegram/engine/services/tdlib_service.h"

namespace lumra::telegram {

// Completes the account's services; it is attached and detached and sends nothing.
class TdlibDefaultOptionsService : public TdlibService {
 public:
  TdlibDefaultOptionsService() : TdlibService("TdlibDefaultOptionsService") {}
};

}  // namespace lumra::telegram
