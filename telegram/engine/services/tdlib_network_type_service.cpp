/*
 * Turns connectivity changes into `setNetworkType` requests for as long as the service is
 * attached. Attaching stores the toolbox, connects to the change signal and reports the current
 * kinds by the same path a later change takes. Requests are sent without being waited for.
 */
#include "telegram/engine/services/tdlib_network_type_service.h"

#include "core/fire_and_forget.h"
#include "telegram/engine/l.h"

namespace lumra::telegram {

namespace {
using platform::ConnectionKind;

// Holds the toolbox by value, since the coroutine may still be suspended after the service has
// detached.
QCoro::Task<> sendNetworkType(TdlibToolbox toolbox, std::string type) {
  nlohmann::json request = {{"@type", "setNetworkType"}, {"type", {{"@type", type}}}};
  co_await toolbox.invoke(std::move(request));
  L::d("TdlibNetworkTypeService Type has changed: " + QString::fromStdString(type));
}
}  // namespace

QCoro::Task<> TdlibNetworkTypeService::attach(TdlibToolbox toolbox) {
  co_await TdlibService::attach(std::move(toolbox));
  // The connection's context object: destroying it disconnects the lambda, which captures `this`.
  _subscription = std::make_unique<QObject>();
  QObject::connect(&_connectivity, &platform::Connectivity::changed, _subscription.get(),
                   [this](const QList<ConnectionKind>& kinds) { networkChanged(kinds); });
  // The platform reports the current kinds first; TDLib also starts the client on this request.
  networkChanged(_connectivity.current());
}

QCoro::Task<> TdlibNetworkTypeService::detach() {
  // Disconnected first, so no change arrives while the toolbox is being dropped.
  _subscription.reset();
  co_await TdlibService::detach();
}

// Wi-Fi together with mobile gives "networkTypeWiFi"; an empty list gives "networkTypeOther", not
// "networkTypeNone".
std::string TdlibNetworkTypeService::networkTypeFor(const QList<ConnectionKind>& kinds) {
  if (kinds.contains(ConnectionKind::none)) return "networkTypeNone";
  if (kinds.contains(ConnectionKind::wifi)) return "networkTypeWiFi";
  if (kinds.contains(ConnectionKind::mobile)) return "networkTypeMobile";
  return "networkTypeOther";
}

void TdlibNetworkTypeService::networkChanged(const QList<ConnectionKind>& kinds) {
  if (!box()) return;
  core::fireAndForget(sendNetworkType(*box(), networkTypeFor(kinds)), "TdlibNetworkTypeService");
}

}  // namespace lumra::telegram
