/*
 * Claims the single attach, stores the toolbox for later requests and routes each account update
 * to updatesListener until detach cancels the subscription.
 */
#include "telegram/engine/providers/tdlib_data_events_provider.h"

namespace lumra::telegram {

QCoro::Task<> TdlibDataEventsProvider::attach(TdlibToolbox toolbox) {
  claimAttach();
  _box = std::move(toolbox);
  _subscription = followUpdates(*_box, [this](const TdObject& update) { updatesListener(update); });
  co_return;
}

QCoro::Task<> TdlibDataEventsProvider::detach() {
  _subscription.cancel();
  co_return;
}

}  // namespace lumra::telegram
