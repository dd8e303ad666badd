#pragma once

#include "telegram/engine/providers/tdlib_streamed_data_provider.h"

namespace lumra::telegram {

// TDLib's connection state of the account (a connectionState object), from "connecting" on.
class ConnectionStateProvider : public TdlibStreamedDataProvider<nlohmann::json> {
 public:
  ConnectionStateProvider() : TdlibStreamedDataProvider("ConnectionStateProvider") {}

 protected:
  nlohmann::json initialState() const override;
  void updatesListener(const TdObject& update) override;
};

}  // namespace lumra::telegram
