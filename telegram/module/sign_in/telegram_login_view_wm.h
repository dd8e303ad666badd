#pragma once

#include <QPointer>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/observable.h"
#include "telegram/engine/providers/authorization_state.h"

class QWidget;

namespace lumra::telegram {

class AuthorizationStateProvider;

// The sign-in view's logic: reads the current account's sign-in state at each redraw, loads
// the signed-in user, checks the typed password and logs out. It holds no sign-in state of
// its own. The password never reaches a log line. GUI thread only.
class TelegramLoginViewWm : public core::ChangeNotifier {
 public:
  // `toastOrigin` is where toasts show.
  TelegramLoginViewWm(core::ChatModulesAggregator& aggregator, core::AnalyticsRepository& analytics,
                      QWidget* toastOrigin);
  ~TelegramLoginViewWm() override;

  // The current account's sign-in states; null when it cannot be found.
  AuthorizationStateProvider* states() const;
  // Its current state; nothing when it cannot be found.
  std::optional<AuthorizationState> state() const;

  // Follows the states: each AuthorizationStateReady loads the user (also one current now).
  void initState();
  void dispose() override;

  const std::optional<nlohmann::json>& user() const { return _user; }
  // The downloaded small profile photo.
  const std::optional<QString>& avatar() const { return _avatar; }
  const QString& password() const { return _password; }

  void onPasswordChanged(const QString& text);
  QCoro::Task<> onPasswordSubmitted();
  QCoro::Task<> getMe();
  QCoro::Task<> logout();

 private:
  void showToast(const QString& text);

  core::ChatModulesAggregator& _aggregator;
  core::AnalyticsRepository& _analytics;
  QPointer<QWidget> _toastOrigin;
  std::optional<nlohmann::json> _user;
  std::optional<QString> _avatar;
  QString _password;
  core::Subscription _states;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
