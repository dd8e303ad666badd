#pragma once

#include "telegram/engine/providers/tdlib_data_provider.h"

namespace lumra::telegram {

// Completes the account's set of providers; it follows nothing and does nothing.
class StorageProvider : public TdlibDataProvider {
 public:
  StorageProvider() : TdlibDataProvider("StorageProvider") {}
};

}  // namespace lumra::telegram
