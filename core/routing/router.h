#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "core/routing/route.h"

namespace lumra::core::routing {

class RouterOutlet;

// Named, typed routes over a stack of top-level pages, each with a nested outlet for its
// children. One top-level page lives at a time; leaving it destroys it.
class Router final : public QStackedWidget {
 public:
  // `routes` is read each time the table is needed, so guards are made anew.
  using RouteTable = std::function<std::vector<Route>()>;

  // Told the name of every page and dialog the router shows.
  using NavigationObserver = std::function<void(const QString& routeName)>;

  explicit Router(RouteTable routes, QWidget* parent = nullptr);

  void addNavigationObserver(NavigationObserver observer);

  // Shows the first top-level route with its initial child.
  void start();
  // Shows the route of `name` (top level or child), building its parent when needed. A guard
  // that refuses shows its redirect and keeps this navigation pending. Asked for while a page
  // is being built, it runs once that navigation has finished.
  void navigate(const QString& name, std::any args = {});
  // Navigates once the current event has been handled: for pages that leave themselves from
  // inside their own listeners.
  void navigateLater(const QString& name);

  const QString& currentTop() const { return _top; }
  // The child route shown in the current page's outlet: the dialog when one is open.
  QString currentChild() const;
  bool hasPending() const { return _pending.has_value(); }

  // The nearest router above `context`; NotFoundError outside one.
  static Router& of(const QWidget* context);

 private:
  struct Navigation {
    QString name;
    std::any args;
  };
  struct Resolved {
    Route top;
    std::optional<Route> child;
  };

  Resolved resolve(const QString& name) const;
  void run(const QString& name, std::any args);
  void showTop(const Route& route, const std::any& args);
  void showChild(const Route& child, const std::any& args, const Route& top);
  static QWidget* build(const Route& route, QWidget* parent, const std::any& args);

  void shown(const Route& route) const;

  RouteTable _routes;
  std::vector<NavigationObserver> _observers;
  QString _top;
  QString _childPage;
  QString _childDialog;
  QPointer<QWidget> _topPage;
  std::optional<Navigation> _pending;
  bool _navigating = false;
  std::vector<Navigation> _queued;
};

}  // namespace lumra::core::routing
