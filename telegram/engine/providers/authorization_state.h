#pragma once

#include <string>
#include <variant>

namespace lumra::telegram {

// The engine's own sign-in states of an account, smaller than TDLib's: only QR-code sign-in
// with an optional two-step password exists.
struct AuthorizationStateLoading {
  bool operator==(const AuthorizationStateLoading&) const = default;
};
struct AuthorizationStateRequestingQr {
  bool operator==(const AuthorizationStateRequestingQr&) const = default;
};
struct AuthorizationStateReadyToScanQr {
  std::string link;
  bool operator==(const AuthorizationStateReadyToScanQr&) const = default;
};
struct AuthorizationStateWaitingPassword {
  std::string passwordHint;
  bool operator==(const AuthorizationStateWaitingPassword&) const = default;
};
struct AuthorizationStateReady {
  bool operator==(const AuthorizationStateReady&) const = default;
};
struct AuthorizationStateLogOut {
  bool operator==(const AuthorizationStateLogOut&) const = default;
};
struct AuthorizationStateClosed {
  bool operator==(const AuthorizationStateClosed&) const = default;
};
// TDLib refused the app's parameters (an API id of 0 in a build without its own): no sign-in
// can start until the app is built with valid ones.
struct AuthorizationStateParametersRefused {
  std::string message;  // TDLib's
  bool operator==(const AuthorizationStateParametersRefused&) const = default;
};

using AuthorizationState =
    std::variant<AuthorizationStateLoading, AuthorizationStateRequestingQr,
                 AuthorizationStateReadyToScanQr, AuthorizationStateWaitingPassword,
                 AuthorizationStateReady, AuthorizationStateLogOut, AuthorizationStateClosed,
                 AuthorizationStateParametersRefused>;

}  // namespace lumra::telegram
