#pragma once

#include <QWidget>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/observable.h"

class QProgressBar;

namespace lumra::telegram {

class TelegramLoginView;
class TgChatModule;

// The Telegram page of the settings and the Telegram step of the quick setup: the start's
// progress while the module starts, the sign-in view otherwise (a new one after each start).
class TelegramSafeLoginView final : public QWidget {
 public:
  TelegramSafeLoginView(core::ChatModulesAggregator& aggregator,
                        core::AnalyticsRepository& analytics, bool showLogoutButton,
                        QWidget* parent = nullptr);
  ~TelegramSafeLoginView() override;

  // Null while the progress shows.
  TelegramLoginView* loginView() const { return _login; }
  QProgressBar* progressBar() const { return _progressBar; }

 private:
  void follow(core::ChatModuleStatus status);
  void clear();

  core::ChatModulesAggregator& _aggregator;
  core::AnalyticsRepository& _analytics;
  TgChatModule& _module;
  bool _showLogoutButton;
  QWidget* _progress = nullptr;
  QProgressBar* _progressBar = nullptr;
  TelegramLoginView* _login = nullptr;
  core::Subscription _status;
  core::Subscription _initProgress;
};

}  // namespace lumra::telegram
