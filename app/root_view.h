#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/root_dependency.h"
#include "core/auth/auth_repository.h"
#include "core/observable.h"
#include "core/routing/router.h"
#include "core/scope/dependency_widget.h"

namespace lumra::app {

// The root page's logic: back to the sign-in page whenever the user is signed out, once the
// signed-in modules have closed (within the app's close bound), and the realtime log flag.
class RootWm {
 public:
  RootWm(core::AuthRepository& auth, core::routing::Router& router,
         std::function<QCoro::Task<>()> closeModules);

  // Flips the realtime log flag; returns the new value.
  bool toggleErrorPanel();

 private:
  void onAuthStatusChanged(core::AuthenticationStatus status);
  QCoro::Task<> leaveForSignIn();

  core::AuthRepository& _auth;
  core::routing::Router& _router;
  std::function<QCoro::Task<>()> _closeModules;
  bool _realtimeLogShown = false;
  bool _leaving = false;
  core::Subscription _authStatus;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

// The signed-in root page: provides the signed-in scope and shows the current child route,
// or the realtime log while Command + Shift + E has it toggled on.
class RootView final : public QWidget {
 public:
  RootView(RootDependency::ModulesFactory modules, platform::WindowFocus& windowFocus,
           QWidget* parent);
  ~RootView() override;

  core::DependencyWidget<RootDependency>& scope() { return *_scope; }
  // The realtime log panel while it is shown.
  QWidget* realtimeLog() const { return _realtimeLog; }

 private:
  void toggleErrorPanel();

  core::DependencyWidget<RootDependency>* _scope;
  QStackedLayout* _content = nullptr;
  QPointer<QWidget> _realtimeLog;
  std::unique_ptr<RootWm> _wm;
};

}  // namespace lumra::app
