/*
 * Maps the chat module's status to one loading progress between 0 and 1. Starting up and ready
 * give fixed floors, and chat sync fills the rest. Full progress, a missing authorization or a
 * disconnect ends the tracking, and a single-shot timer later returns the value to 0.
 */
#include "whatsapp/login/wa_loading_wm.h"

#include <algorithm>

#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::whatsapp {

namespace {

constexpr double kIniting = 0.2;
constexpr double kReady = 0.3;

}  // namespace

WaLoadingWm::WaLoadingWm(core::ChatModulesAggregator& aggregator) : _aggregator(aggregator) {
  _reset.setSingleShot(true);
  _reset.setInterval(kResetDelay);
  QObject::connect(&_reset, &QTimer::timeout, &_reset, [this] { _progress.set(0.0); });
}

void WaLoadingWm::initWaLoadingWm() {
  _module = &_aggregator.getModule<WhatsappChatModule>();
  _status = _module->status().listen(
      [this](core::ChatModuleStatus status) { onStatusChanged(status); });
  // The subscription must be stored first: a current status of unauthorized or disconnected
  // cancels it right here.
  onStatusChanged(_module->status().value());
}

void WaLoadingWm::disposeWaLoadingWm() {
  _syncProgress.cancel();
  _status.cancel();
  // A pending reset would otherwise write to the disposed progress.
  _reset.stop();
  _progress.dispose();
}

void WaLoadingWm::onStatusChanged(core::ChatModuleStatus status) {
  switch (status) {
    case core::ChatModuleStatus::none:
      _progress.set(0.0);
      break;
    case core::ChatModuleStatus::initing:
      _progress.set(kIniting);
      break;
    case core::ChatModuleStatus::unauthorized:
    case core::ChatModuleStatus::disconnected:
      onLoadFinished();
      break;
    case core::ChatModuleStatus::ready:
      // Read at each ready report: every start of the module brings a new repository.
      if (auto* dialogs = _module->dialogsRepository())
        _syncProgress = dialogs->syncChatsProgress().listen(
            [this](double) { onSyncChatsProgressChanged(); });
      onSyncChatsProgressChanged();
      break;
  }
}

void WaLoadingWm::onSyncChatsProgressChanged() {
  auto* dialogs = _module->dialogsRepository();
  const double synced = dialogs ? dialogs->syncChatsProgress().value() : 0.0;
  // Half-synced chats give 0.3 + 0.7 * 0.5 = 0.65; without a repository it stays at 0.3.
  const double progress = std::clamp(kReady + (1.0 - kReady) * synced, 0.0, 1.0);
  _progress.set(progress);
  if (progress == 1.0) onLoadFinished();
}

void WaLoadingWm::onLoadFinished() {
  // Later status changes go unseen until initWaLoadingWm subscribes again.
  _syncProgress.cancel();
  _status.cancel();
  _reset.start();
}

}  // namespace lumra::whatsapp
