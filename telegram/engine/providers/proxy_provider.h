#pragma once

#include "telegram/engine/providers/tdlib_data_events_provider.h"

namespace lumra::telegram {

// One of the account's providers; it follows nothing and offers nothing.
class ProxyProvider : public TdlibDataEventsProvider {
 public:
  ProxyProvider() : TdlibDataEventsProvider("ProxyProvider") {}

 protected:
  void updatesListener(const TdObject&) override {}
};

}  // namespace lumra::telegram
