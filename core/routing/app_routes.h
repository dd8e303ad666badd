#pragma once

namespace lumra::core::routing {

// The names of the application's routes; pages navigate by these.
inline constexpr char kRootRoute[] = "RootRoute";
inline constexpr char kChatsRoute[] = "ChatsRoute";
inline constexpr char kCommandBarRoute[] = "CommandBarRoute";
inline constexpr char kSettingsRoute[] = "SettingsRoute";
inline constexpr char kQuickSetupRoute[] = "QuickSetupRoute";
inline constexpr char kAuthRoute[] = "AuthRoute";

}  // namespace lumra::core::routing
