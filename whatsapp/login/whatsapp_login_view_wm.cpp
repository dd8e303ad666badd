/*
 * Gathers what the sign-in view needs from the module and its current client, and reports changes
 * through one callback. Status, start error and QR text are read from their source on each call,
 * while the last download status and the account are kept here. A status change first updates the
 * kept account and the client subscription, then notifies. Reporting runs from init() to
 * dispose().
 */
#include "whatsapp/login/whatsapp_login_view_wm.h"

#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::whatsapp {

// Only references are held: the aggregator, the analytics and the module must outlive this object.
WhatsappLoginViewWm::WhatsappLoginViewWm(core::ChatModulesAggregator& aggregator,
                                         core::AnalyticsRepository& analytics)
    : _aggregator(aggregator),
      _analytics(analytics),
      _module(aggregator.getModule<WhatsappChatModule>()) {}

// The view has already called dispose() by then, so it must tolerate a second call.
WhatsappLoginViewWm::~WhatsappLoginViewWm() {
  dispose();
}

void WhatsappLoginViewWm::init(std::function<void()> onChange) {
  _onChange = std::move(onChange);
  _status = _module.status().listen([this](core::ChatModuleStatus) { onStatusChanged(); });
  _downloads =
      _module.chromeDownloadStatusStream().listen([this](const ChromeDownloadStatus& status) {
        _download = status;
        changed();
      });
  // A client may already exist when the view opens; its QR changes would otherwise go unnoticed
  // until the next status change.
  followClient();
}

void WhatsappLoginViewWm::dispose() {
  _status.cancel();
  _qr.cancel();
  _downloads.cancel();
  _onChange = nullptr;
}

core::ChatModuleStatus WhatsappLoginViewWm::status() const {
  return _module.status().value();
}

std::optional<QString> WhatsappLoginViewWm::startError() const {
  return _module.startError();
}

std::optional<QString> WhatsappLoginViewWm::qrCode() const {
  auto* client = _module.client();
  return client ? client->qrCodeNotifier().value() : std::nullopt;
}

void WhatsappLoginViewWm::onStatusChanged() {
  // Another sign-in may follow: its account is not the one kept.
  if (status() != core::ChatModuleStatus::ready) _account.reset();
  followClient();
  // Comes last, because the callback reads the account and the QR text straight away.
  changed();
}

// Each start of the module brings a new client with its own QR text.
void WhatsappLoginViewWm::followClient() {
  auto* client = _module.client();
  // A new client may take the freed one's address: only the subscription tells them apart.
  if (client == _followed && _qr.active()) return;
  // Kept for comparison only and never dereferenced, since the client may be gone by the next
  // call.
  _followed = client;
  _qr = client ? client->qrCodeNotifier().listen([this](const auto&) { changed(); })
               : core::Subscription();
}

void WhatsappLoginViewWm::changed() const {
  if (_onChange) _onChange();
}

// Calls made before the first answer each ask the client, as only a finished answer is kept.
QCoro::Task<ClientInfoModel> WhatsappLoginViewWm::getMe() {
  if (_account) co_return ClientInfoModel(*_account);  // a copy: co_return would move it out
  auto* client = _module.client();
  if (!client) throw core::StateError("Client is not initialized");
  // Expires together with this object, so the code after the wait can tell whether members may
  // still be touched.
  const std::weak_ptr<const bool> alive = _alive;
  auto asking = client->getMe();
  auto account = co_await std::move(asking);
  if (alive.expired()) co_return account;
  // The status may have left ready during the wait; the caller still gets the answer, but it is
  // not kept for the next sign-in.
  if (status() == core::ChatModuleStatus::ready) {
    _account = account;
    changed();
  }
  co_return account;
}

QCoro::Task<> WhatsappLoginViewWm::logout() {
  // Recorded before the module is asked, so a logout that then fails is counted too.
  _analytics.messengerLoggedOutEvent(core::MessengerId::whatsapp);
  co_await _module.logout();
}

void WhatsappLoginViewWm::reinitializeWhatsappChatModule() {
  core::fireAndForget(_aggregator.reInitModule(core::MessengerId::whatsapp),
                      "ChatModulesAggregator.reInitModule");
}

}  // namespace lumra::whatsapp
