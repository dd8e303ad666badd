#pragma once

#include <QWidget>

#include "core/observable.h"

class QLayout;

namespace lumra::core {

class AuthRepository;

namespace routing {
class Router;
}

// Asks the router for the chats page at once and on every change of the authentication
// status; the sign-in guard lets only a signed-in user through.
class AuthViewWm {
 public:
  AuthViewWm(AuthRepository& authRepository, const QWidget& view);
  AuthViewWm(const AuthViewWm&) = delete;
  AuthViewWm& operator=(const AuthViewWm&) = delete;

  void init();
  void dispose();

 private:
  void onAuthStatusChanged();
  routing::Router& router();

  AuthRepository& _authRepository;
  const QWidget& _view;
  routing::Router* _router = nullptr;
  Subscription _statusSubscription;
};

// The sign-in page: what the app offers, and the Google sign-in button.
class AuthView final : public QWidget {
 public:
  explicit AuthView(AuthRepository& authRepository, QWidget* parent = nullptr);
  ~AuthView() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AuthViewWm _wm;
  bool _shown = false;
};

// The app icon, pressable, beside "Lumra" in the largest text style.
QLayout* lumraTitleRow(QWidget* page);

}  // namespace lumra::core
