#pragma once

#include <vector>

#include "core/auth/auth_repository.h"
#include "core/routing/route.h"

namespace lumra::app {

// Lets navigation reach the signed-in pages only while the user is signed in; anyone else is
// sent to the sign-in page and the navigation waits.
class AuthGuard {
 public:
  explicit AuthGuard(core::AuthRepository& auth) : _auth(auth) {}
  core::routing::RouteGuard guard() const;

 private:
  core::AuthRepository& _auth;
};

// The application's route table: the root page with the chats page and three full-screen
// dialogs, and the sign-in page.
class AppRouter {
 public:
  // The pages, built as children of the widget they get.
  struct Pages {
    core::routing::Route::PageBuilder root;
    core::routing::Route::PageBuilder chats;
    core::routing::Route::PageBuilder commandBar;
    core::routing::Route::PageBuilder settings;
    core::routing::Route::PageBuilder quickSetup;
    core::routing::Route::PageBuilder auth;
  };

  AppRouter(core::AuthRepository& auth, Pages pages) : _auth(auth), _pages(std::move(pages)) {}

  // Read anew each time, so every read makes its own guard.
  std::vector<core::routing::Route> routes() const;

 private:
  core::AuthRepository& _auth;
  Pages _pages;
};

}  // namespace lumra::app
