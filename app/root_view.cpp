#include "app/root_view.h"

#include <QShortcut>
#include <QVBoxLayout>

#include "core/complete_when_ended.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/logging/log_categories.h"
#include "core/routing/app_routes.h"
#include "core/routing/router_outlet.h"
#include "core/scope/base_dependency.h"
#include "core/scope/global_dependency.h"
#include "core/utils/app_window_listener.h"
#include "core/wait_with_deadline.h"
#include "inbox/realtime_log/realtime_logs_list.h"

namespace lumra::app {

namespace {

QCoro::Task<> noModules() {
  co_return;
}

}  // namespace

RootWm::RootWm(core::AuthRepository& auth, core::routing::Router& router,
               std::function<QCoro::Task<>()> closeModules)
    : _auth(auth), _router(router), _closeModules(std::move(closeModules)) {
  _authStatus = _auth.authStatus().listen(
      [this](core::AuthenticationStatus status) { onAuthStatusChanged(status); });
  onAuthStatusChanged(_auth.authStatus().value());
}

bool RootWm::toggleErrorPanel() {
  return _realtimeLogShown = !_realtimeLogShown;
}

void RootWm::onAuthStatusChanged(core::AuthenticationStatus status) {
  if (status != core::AuthenticationStatus::unauthenticated || _leaving) return;
  _leaving = true;
  core::fireAndForget(leaveForSignIn(), "signing out");
}

QCoro::Task<> RootWm::leaveForSignIn() {
  const std::weak_ptr<const bool> alive = _alive;
  // The signed-in scope goes with this page, and disposing it ends no module: the browser of
  // the account would run on past the sign-out, and past the app's quit from the sign-in page.
  try {
    core::Completer<> closed;
    core::fireAndForget(core::completeWhenEnded(_closeModules(), closed), "closing the modules");
    co_await core::waitWithDeadline(
        closed, core::AppWindowListener::kCloseTimeout,
        std::make_exception_ptr(core::Error("The sign-out's close ran out of time")));
  } catch (const core::Error& error) {
    qCWarning(core::lcCore) << error.what();
  }
  if (alive.expired()) co_return;
  // Leaving destroys this page, so it happens after the status listeners have run.
  _router.navigateLater(core::routing::kAuthRoute);
}

RootView::RootView(RootDependency::ModulesFactory modules, platform::WindowFocus& windowFocus,
                   QWidget* parent)
    : QWidget(parent) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  _scope = new core::DependencyWidget<RootDependency>(
      [modules = std::move(modules), &windowFocus] {
        return std::make_unique<RootDependency>(modules, windowFocus);
      },
      [this](QWidget* parent) {
        // The outlet stays while the log is shown, so the pages keep their state.
        auto* content = new QWidget(parent);
        _content = new QStackedLayout(content);
        _content->addWidget(new core::routing::RouterOutlet(content));
        return content;
      },
      this);
  box->addWidget(_scope);

  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this);
  shortcut->setAutoRepeat(false);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, [this] { toggleErrorPanel(); });

  _wm = std::make_unique<RootWm>(*core::global(this).authRepository,
                                 core::routing::Router::of(parent), [this]() -> QCoro::Task<> {
                                   return _scope->hasScope() ? app::root(_scope).closeModules()
                                                             : noModules();
                                 });
}

RootView::~RootView() = default;

void RootView::toggleErrorPanel() {
  if (_wm->toggleErrorPanel()) {
    _realtimeLog =
        new inbox::RealtimeLogsList(core::base(this).cachedOutput, _content->parentWidget());
    _content->addWidget(_realtimeLog);
    _content->setCurrentWidget(_realtimeLog);
    _realtimeLog->setFocus();
  } else {
    delete _realtimeLog.data();
    _content->setCurrentIndex(0);
    // The log had the keyboard; the page under it takes it back.
    _content->currentWidget()->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace lumra::app
