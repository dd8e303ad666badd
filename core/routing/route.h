#pragma once

#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>
#include <vector>

namespace lumra::core::routing {

// Lets a navigation through only while `allows()` holds; otherwise the router shows
// `redirectTo` and keeps the navigation pending.
struct RouteGuard {
  std::function<bool()> allows{};
  QString redirectTo{};
};

// One entry of a route table. Pages switch at once (no transition); a full-screen dialog is
// laid over its parent's current page and does not keep its state when covered.
struct Route {
  // Builds the page as a child of `parent`, so it can read the scopes above it.
  using PageBuilder = std::function<QWidget*(QWidget* parent, const std::any& args)>;

  QString name{};
  QString path{};
  PageBuilder page{};
  bool fullscreenDialog = false;
  std::optional<RouteGuard> guard{};
  // The first child is the initial one.
  std::vector<Route> children{};
};

}  // namespace lumra::core::routing
