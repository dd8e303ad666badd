#include "core/routing/router.h"

#include "core/errors.h"
#include "core/routing/router_outlet.h"

namespace lumra::core::routing {

Router::Router(RouteTable routes, QWidget* parent)
    : QStackedWidget(parent), _routes(std::move(routes)) {}

void Router::addNavigationObserver(NavigationObserver observer) {
  _observers.push_back(std::move(observer));
}

void Router::shown(const Route& route) const {
  for (const auto& observer : _observers) observer(route.name);
}

void Router::start() {
  const auto table = _routes();
  if (table.empty()) throw StateError("The route table is empty");
  const auto& first = table.front();
  navigate(first.children.empty() ? first.name : first.children.front().name);
}

Router::Resolved Router::resolve(const QString& name) const {
  for (const auto& top : _routes()) {
    if (top.name == name) return {top, std::nullopt};
    for (const auto& child : top.children)
      if (child.name == name) return {top, child};
  }
  throw NotFoundError("No route named " + name.toStdString());
}

void Router::navigate(const QString& name, std::any args) {
  if (_navigating) {
    _queued.push_back({name, std::move(args)});
    return;
  }
  _navigating = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{_navigating};
  run(name, std::move(args));
  while (!_queued.empty()) {
    auto next = std::move(_queued.front());
    _queued.erase(_queued.begin());
    run(next.name, std::move(next.args));
  }
}

void Router::navigateLater(const QString& name) {
  QMetaObject::invokeMethod(
      this, [this, name] { navigate(name); }, Qt::QueuedConnection);
}

void Router::run(const QString& name, std::any args) {
  auto target = resolve(name);
  if (target.top.guard && !target.top.guard->allows()) {
    _pending = Navigation{name, std::move(args)};
    const auto redirect = resolve(target.top.guard->redirectTo);
    showTop(redirect.top, {});
    return;
  }
  _pending.reset();
  if (!target.child) {
    showTop(target.top, args);
    if (!target.top.children.empty()) showChild(target.top.children.front(), {}, target.top);
    return;
  }
  if (_top != target.top.name) {
    showTop(target.top, {});
    if (target.child->fullscreenDialog) showChild(target.top.children.front(), {}, target.top);
  }
  showChild(*target.child, args, target.top);
}

void Router::showTop(const Route& route, const std::any& args) {
  if (_top == route.name && _topPage) return;
  auto* page = build(route, this, args);
  QPointer<QWidget> previous = _topPage;
  _top = route.name;
  _childPage.clear();
  _childDialog.clear();
  _topPage = page;
  addWidget(page);
  setCurrentWidget(page);
  delete previous.data();
  shown(route);
}

void Router::showChild(const Route& child, const std::any& args, const Route& top) {
  auto* outlet = _topPage ? _topPage->findChild<RouterOutlet*>() : nullptr;
  if (!outlet) throw StateError("The page of " + top.name.toStdString() + " has no outlet");
  if (child.fullscreenDialog) {
    outlet->setDialog(build(child, outlet, args));
    _childDialog = child.name;
    shown(child);
    return;
  }
  if (_childPage == child.name && !_childDialog.isEmpty()) {
    outlet->setDialog(nullptr);
  } else if (_childPage != child.name) {
    outlet->setPage(build(child, outlet, args));
    shown(child);
  }
  _childPage = child.name;
  _childDialog.clear();
}

QWidget* Router::build(const Route& route, QWidget* parent, const std::any& args) {
  if (!route.page) throw UnimplementedError("No page for " + route.name.toStdString());
  return route.page(parent, args);
}

QString Router::currentChild() const {
  return _childDialog.isEmpty() ? _childPage : _childDialog;
}

Router& Router::of(const QWidget* context) {
  for (auto* widget = context; widget; widget = widget->parentWidget())
    if (auto* router = dynamic_cast<const Router*>(widget)) return const_cast<Router&>(*router);
  throw NotFoundError("No router above this widget");
}

}  // namespace lumra::core::routing
