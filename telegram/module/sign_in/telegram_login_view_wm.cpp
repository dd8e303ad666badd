/*
 * Keeps no account pointer: every method looks the current account up again, so a missing one
 * yields null or an early return instead of a stale reference. State changes arrive through the
 * subscription made in initState(), load the user on a ready state and notify the listeners, which
 * read the results back through the getters. The coroutines hold a weak pointer to `_alive` and
 * test it after waiting, before they touch a member.
 */
#include "telegram/module/sign_in/telegram_login_view_wm.h"

#include "core/fire_and_forget.h"
#include "core/ui/toast.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_user_manager.h"
#include "telegram/engine/media/thumbnails.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

namespace {
constexpr std::chrono::milliseconds kToastTime{2000};

TdlibUserManager* currentUser() {
  // The lookup throws when there is no current account; callers get null and test for that.
  try {
    return &CurrentAccount::instance().user();
  } catch (const std::exception&) {
    return nullptr;
  }
}
}  // namespace

TelegramLoginViewWm::TelegramLoginViewWm(core::ChatModulesAggregator& aggregator,
                                         core::AnalyticsRepository& analytics, QWidget* toastOrigin)
    : _aggregator(aggregator), _analytics(analytics), _toastOrigin(toastOrigin) {}

TelegramLoginViewWm::~TelegramLoginViewWm() = default;

AuthorizationStateProvider* TelegramLoginViewWm::states() const {
  auto* user = currentUser();
  return user ? &user->providers().authorizationState : nullptr;
}

std::optional<AuthorizationState> TelegramLoginViewWm::state() const {
  auto* provider = states();
  if (!provider) return std::nullopt;
  try {
    return provider->state();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TelegramLoginViewWm::initState() {
  auto* provider = states();
  if (!provider) return;
  _states = provider->listen([this](const AuthorizationState& state) {
    if (std::holds_alternative<AuthorizationStateReady>(state))
      core::fireAndForget(getMe(), "TelegramLoginViewWm getMe");
    notifyListeners();
  });
  const auto now = state();
  if (now && std::holds_alternative<AuthorizationStateReady>(*now))
    core::fireAndForget(getMe(), "TelegramLoginViewWm getMe");
}

void TelegramLoginViewWm::dispose() {
  // Cancelled first, so no state change can reach the notifier once it is disposed.
  _states.cancel();
  ChangeNotifier::dispose();
}

void TelegramLoginViewWm::onPasswordChanged(const QString& text) {
  _password = text;
  notifyListeners();
}

QCoro::Task<> TelegramLoginViewWm::onPasswordSubmitted() {
  if (_password.isEmpty()) co_return;
  auto* provider = states();
  if (!provider) co_return;
  // Taken before the wait: `_alive` goes with this object, so an expired pointer afterwards means
  // `this` must not be used.
  const std::weak_ptr<const bool> alive = _alive;
  bool accepted = false;
  try {
    accepted = co_await provider->setPassword(_password.toStdString());
  } catch (const std::exception&) {
    // Only a wrong password is the user's to see; the provider logged the rest.
    co_return;
  }
  if (alive.expired()) co_return;
  if (accepted) {
    _password.clear();
    notifyListeners();
  } else {
    // The rejected password stays in `_password`, so it can be corrected; only an accepted one is
    // cleared.
    showToast(QStringLiteral("Invalid password"));
  }
}

QCoro::Task<> TelegramLoginViewWm::getMe() {
  auto* user = currentUser();
  if (!user) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  auto asking = user->providers().users.getMe();
  const nlohmann::json me = co_await std::move(asking);
  if (alive.expired()) co_return;
  _user = me;
  const auto& photo = td::objectAt(me, {"profile_photo", "small"});
  if (photo.is_object()) {
    // Looked up again because the account may have ended while getMe() was waiting.
    if (auto* account = currentUser()) {
      auto downloading = DownloadFile::download(account->files(), photo);
      const auto path = co_await std::move(downloading);
      if (alive.expired()) co_return;
      // A download without a path leaves the avatar as it was, and the user is still announced
      // below.
      if (path) _avatar = *path;
    }
  }
  notifyListeners();
}

QCoro::Task<> TelegramLoginViewWm::logout() {
  _analytics.messengerLoggedOutEvent(core::MessengerId::telegram);
  _user.reset();
  _avatar.reset();
  // Listeners see the user gone before the log-out has run; a failure does not bring it back.
  notifyListeners();
  const std::weak_ptr<const bool> alive = _alive;
  bool failed = false;
  try {
    co_await _aggregator.logout();
  } catch (const std::exception&) {
    // Only noted here, so that the lifetime test below comes before the toast.
    failed = true;
  }
  if (alive.expired()) co_return;
  if (failed) showToast(QStringLiteral("Error while logging out Telegram"));
  notifyListeners();
}

void TelegramLoginViewWm::showToast(const QString& text) {
  // The QPointer turns null when its widget is destroyed, and the toast is then dropped.
  if (_toastOrigin) core::ui::Toast::showMessage(_toastOrigin, text, {}, {.duration = kToastTime});
}

}  // namespace lumra::telegram
