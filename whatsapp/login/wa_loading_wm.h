#pragma once

#include <QTimer>
#include <chrono>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/observable.h"

namespace lumra::whatsapp {

class WhatsappChatModule;

// The WhatsApp share of the inbox's first load: 0.2 while the module starts, then 0.3 growing
// with the chat sync to 1.0 once ready, back to 0 shortly after; a QR sign-in or a lost
// connection ends the first load at once. Follows neither status nor sync afterwards. GUI thread
// only.
class WaLoadingWm {
 public:
  static constexpr std::chrono::milliseconds kResetDelay{500};

  explicit WaLoadingWm(core::ChatModulesAggregator& aggregator);

  core::ValueNotifier<double>& waLoadingProgressNotifier() { return _progress; }
  // "Module not found" without a WhatsApp module.
  void initWaLoadingWm();
  void disposeWaLoadingWm();

 private:
  void onStatusChanged(core::ChatModuleStatus status);
  void onSyncChatsProgressChanged();
  void onLoadFinished();

  core::ChatModulesAggregator& _aggregator;
  WhatsappChatModule* _module = nullptr;
  core::Subscription _status;
  core::Subscription _syncProgress;
  QTimer _reset;
  core::ValueNotifier<double> _progress{0.0};
};

}  // namespace lumra::whatsapp
