#pragma once

#include <QCoroTask>
#include <string>

#include "telegram/engine/accounts/tdlib_parameters.h"
#include "telegram/engine/providers/authorization_state.h"
#include "telegram/engine/providers/tdlib_streamed_data_provider.h"

namespace lumra::telegram {

// Drives one account's sign-in: answers TDLib's requests for the parameters and for a phone
// number (with a QR-code login), checks the two-step password and reports the engine's own
// sign-in states. Neither the password nor the database key is ever logged. GUI thread only.
class AuthorizationStateProvider : public TdlibStreamedDataProvider<AuthorizationState> {
 public:
  // `parameters` are the account's, sent whenever TDLib asks for them; the account is built
  // with them, so the first request is answered at once.
  explicit AuthorizationStateProvider(TdlibParameters parameters)
      : TdlibStreamedDataProvider("AuthorizationStateProvider"),
        _parameters(std::move(parameters)) {}

  // Reports RequestingQr, then asks TDLib for a QR-code login; the answer is not looked at.
  QCoro::Task<> requestQrCode();
  // False when TDLib rejects the password (400); true when it accepted it. Another TDLib error
  // throws TdlibCoreException with its message; no answer in time throws too, so that a typed
  // password is never taken for a correct one.
  QCoro::Task<bool> setPassword(std::string password);
  // Asks TDLib to log out; the outcome shows as the LogOut and Closed states.
  QCoro::Task<> logout();

  bool parametersAccepted() const { return _parametersAccepted; }

 protected:
  AuthorizationState initialState() const override { return AuthorizationStateLoading{}; }
  void updatesListener(const TdObject& update) override;

 private:
  QCoro::Task<> processUpdateAuthorizationState(nlohmann::json state);
  QCoro::Task<> setTdlibParameters();

  TdlibParameters _parameters;
  bool _parametersAccepted = false;
};

}  // namespace lumra::telegram
