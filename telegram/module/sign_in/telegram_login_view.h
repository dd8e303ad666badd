#pragma once

#include <QWidget>

#include "telegram/module/sign_in/telegram_login_view_wm.h"

class QLineEdit;
class QVBoxLayout;

namespace lumra::core::ui {
class Button;
}

namespace lumra::telegram {

// The Telegram sign-in: a QR code to scan, the two-step password, or the signed-in account
// with "Logout", drawn from the current account's state at each redraw.
class TelegramLoginView final : public QWidget {
  Q_OBJECT

 public:
  TelegramLoginView(core::ChatModulesAggregator& aggregator, core::AnalyticsRepository& analytics,
                    bool showLogoutButton, QWidget* parent = nullptr);
  ~TelegramLoginView() override;

  TelegramLoginViewWm& wm() { return _wm; }
  // The shown page, rebuilt at each redraw.
  QWidget* page() const { return _page; }

 private:
  void redraw();
  QWidget* buildPage();
  QWidget* buildPasswordForm(const AuthorizationStateWaitingPassword& state);
  QWidget* buildAccountRow();
  QWidget* buildText(const QString& text, bool small = false);

  TelegramLoginViewWm _wm;
  bool _showLogoutButton;
  QVBoxLayout* _column;
  QWidget* _page = nullptr;
  // What the page shows; a redraw of the same keeps the typed password and its focus.
  QString _shown;
  QLineEdit* _passwordField = nullptr;
  core::ui::Button* _submit = nullptr;
  core::Subscription _changes;
};

}  // namespace lumra::telegram
