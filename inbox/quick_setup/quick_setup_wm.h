#pragma once

#include <functional>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/observable.h"
#include "core/onboarding/onboarding_repository.h"

namespace lumra::inbox {

// The first-run screen's state: one ready flag per messenger, which, once on, stays on while
// the screen lives. GUI thread only.
class QuickSetupWm {
 public:
  // `close` takes the screen off, when it can be.
  QuickSetupWm(core::AnalyticsRepository& analytics, core::OnboardingRepository& onboarding,
               core::ChatModulesAggregator& aggregator, std::function<void()> close);

  // Follows the WhatsApp and Telegram modules' status until `dispose`, checking both at once.
  void init();
  void dispose() { _statuses.clear(); }

  core::ValueNotifier<bool>& ready(core::MessengerId messengerId);

  void startUsingLumra();
  void onMessengerSelected(core::MessengerId messengerId, bool expanded);
  void onImessageModuleReady() { _imessageReady.set(true); }

  core::ChatModulesAggregator& aggregator() { return _aggregator; }

 private:
  void follow(core::MessengerId messengerId);

  core::AnalyticsRepository& _analytics;
  core::OnboardingRepository& _onboarding;
  core::ChatModulesAggregator& _aggregator;
  std::function<void()> _close;
  core::ValueNotifier<bool> _imessageReady{false};
  core::ValueNotifier<bool> _whatsappReady{false};
  core::ValueNotifier<bool> _telegramReady{false};
  std::vector<core::Subscription> _statuses;
};

}  // namespace lumra::inbox
