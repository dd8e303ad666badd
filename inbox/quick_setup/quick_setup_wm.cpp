/*
 * Keeps the ready flags of the first-run page and passes user actions on to onboarding and
 * analytics. The WhatsApp and Telegram flags follow the status of their modules from init on,
 * while the iMessage flag is set from outside.
 */
#include "inbox/quick_setup/quick_setup_wm.h"

namespace lumra::inbox {

QuickSetupWm::QuickSetupWm(core::AnalyticsRepository& analytics,
                           core::OnboardingRepository& onboarding,
                           core::ChatModulesAggregator& aggregator, std::function<void()> close)
    : _analytics(analytics), _onboarding(onboarding), _aggregator(aggregator), _close(std::move(close)) {}

void QuickSetupWm::init() {
  follow(core::MessengerId::whatsapp);
  follow(core::MessengerId::telegram);
}

void QuickSetupWm::follow(core::MessengerId messengerId) {
  auto* module = _aggregator.getModuleByMessengerId(messengerId);
  if (!module) return;
  auto& flag = ready(messengerId);
  // Other statuses are ignored, so a module that later leaves ready does not clear the flag.
  auto apply = [&flag](core::ChatModuleStatus status) {
    if (status == core::ChatModuleStatus::ready) flag.set(true);
  };
  _statuses.push_back(module->status().listen(apply));
  // Covers a module that was ready before the subscription began.
  apply(module->status().value());
}

core::ValueNotifier<bool>& QuickSetupWm::ready(core::MessengerId messengerId) {
  switch (messengerId) {
    case core::MessengerId::whatsapp:
      return _whatsappReady;
    case core::MessengerId::telegram:
      return _telegramReady;
    default:
      // Any other messenger id shares the iMessage flag.
      return _imessageReady;
  }
}

void QuickSetupWm::startUsingLumra() {
  // The step is recorded before the page is asked to close.
  _onboarding.setCompleted(core::OnboardingStep::quickSetup);
  if (_close) _close();
}

void QuickSetupWm::onMessengerSelected(core::MessengerId messengerId, bool expanded) {
  if (expanded) _analytics.quickSetupMessangerOpenedEvent(messengerId);
}

}  // namespace lumra::inbox
