/*
 * Runs the sign-in conversation with TDLib: an authorization update enters through
 * updatesListener, and its type decides whether a request goes back or a state is reported. The
 * waits for parameters and for a phone number are answered without the user. Steps are not chained
 * here, because TDLib announces the next state as another update. Requests go through a local copy
 * of the toolbox, so a detach during the await does not remove the one in use. Without a toolbox
 * setPassword throws, while the other requests are quietly skipped.
 */
#include "telegram/engine/providers/authorization_state_provider.h"

#include "telegram/engine/l.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;
constexpr const char* kAuthorizationSource = "AuthorizationStateProvider";

// The listener cannot await, so the handling is awaited here and its exception logged instead of
// being lost with the dropped task. `name` is taken by value because the coroutine can outlive the
// caller's string.
QCoro::Task<> logFailure(QCoro::Task<> handling, QString name) {
  try {
    co_await std::move(handling);
  } catch (...) {
    L::e(name + " Failed to handle updateAuthorizationState", std::current_exception());
  }
}

// The request carries the database key: it goes to TDLib and nowhere else.
json setTdlibParametersRequest(const TdlibParameters& parameters) {
  // The key is raw bytes, and TDLib's JSON interface takes bytes fields as base64.
  return {{"@type", "setTdlibParameters"},
          {"use_test_dc", false},
          {"database_directory", parameters.databaseDirectory.toStdString()},
          {"files_directory", parameters.filesDirectory.toStdString()},
          {"database_encryption_key", parameters.databaseEncryptionKey.toBase64().toStdString()},
          {"use_file_database", true},
          {"use_chat_info_database", true},
          {"use_message_database", true},
          {"use_secret_chats", false},
          {"api_id", parameters.apiId},
          {"api_hash", parameters.apiHash.toStdString()},
          {"system_language_code", parameters.systemLanguageCode.toStdString()},
          {"device_model", parameters.deviceModel.toStdString()},
          {"system_version", parameters.systemVersion.toStdString()},
          {"application_version", parameters.applicationVersion.toStdString()}};
}
}  // namespace

void AuthorizationStateProvider::updatesListener(const TdObject& update) {
  if (td::typeOf(*update) != "updateAuthorizationState") return;
  logFailure(processUpdateAuthorizationState(td::objectField(*update, "authorization_state")),
             name());
}

QCoro::Task<> AuthorizationStateProvider::processUpdateAuthorizationState(json state) {
  // At most one branch runs; a type without a branch leaves the last reported state standing.
  const auto type = td::typeOf(state);
  if (type == "authorizationStateWaitTdlibParameters") {
    L::d("AuthorizationStateProvider Sending TDLib parameters...");
    co_await setTdlibParameters();
  } else if (type == "authorizationStateWaitPhoneNumber") {
    L::d("AuthorizationStateProvider Requesting QR...");
    co_await requestQrCode();
  } else if (type == "authorizationStateWaitOtherDeviceConfirmation") {
    L::d("AuthorizationStateProvider Notifying UI about QR...");
    reportState(AuthorizationStateReadyToScanQr{state.value("link", "")});
  } else if (type == "authorizationStateWaitPassword") {
    L::d("AuthorizationStateProvider Notifying UI about 2FA password...");
    reportState(AuthorizationStateWaitingPassword{state.value("password_hint", "")});
  } else if (type == "authorizationStateReady") {
    L::d("AuthorizationStateProvider Notifying UI about successful auth...");
    reportState(AuthorizationStateReady{});
  } else if (type == "authorizationStateLoggingOut") {
    L::d("AuthorizationStateProvider User is logging out...");
    reportState(AuthorizationStateLogOut{});
  } else if (type == "authorizationStateClosed") {
    L::w("AuthorizationStateProvider Wisely asking UI to destroy itself...");
    reportState(AuthorizationStateClosed{});
  }
  // The login-code, e-mail, registration and premium states have no path here.
}

QCoro::Task<> AuthorizationStateProvider::setTdlibParameters() {
  // After one "ok" this returns at once. A refusal or a missing answer leaves the flag false, so
  // the next request from TDLib sends the parameters again.
  if (_parametersAccepted || !box()) co_return;
  const TdlibToolbox toolbox = *box();
  // Taken before the await, because the provider may be destroyed during it; the members below may
  // be touched only while this has not expired.
  const auto alive = lifetime();
  const auto answer = co_await toolbox.invoke(setTdlibParametersRequest(_parameters));
  if (alive.expired() || !answer) co_return;
  if (td::typeOf(*answer) == "ok") {
    _parametersAccepted = true;
  } else if (td::typeOf(*answer) == "error") {
    // A refusal is not thrown: it is logged and becomes a state with TDLib's message, or an empty
    // text when there is none.
    L::e("AuthorizationStateProvider Failed to send TDLib parameters, killing the app.",
         std::make_exception_ptr(TdlibCoreException::fromTd(kAuthorizationSource, *answer)));
    reportState(AuthorizationStateParametersRefused{answer->value("message", "")});
  }
}

QCoro::Task<> AuthorizationStateProvider::requestQrCode() {
  // Reported before the request goes out, so it cannot overwrite the ReadyToScanQr state that
  // follows. It is reported even when no toolbox is attached.
  reportState(AuthorizationStateRequestingQr{});
  if (!box()) co_return;
  const TdlibToolbox toolbox = *box();
  json request = {{"@type", "requestQrCodeAuthentication"}, {"other_user_ids", json::array()}};
  // The QR link does not come with this answer but in a later
  // authorizationStateWaitOtherDeviceConfirmation update.
  co_await toolbox.invoke(std::move(request));
}

QCoro::Task<bool> AuthorizationStateProvider::setPassword(std::string password) {
  std::optional<json> answer;
  // Covers both the missing toolbox and a failing invoke: either is logged here and then passed on
  // to the caller.
  try {
    if (!box()) throw TdlibCoreException("The account is not attached", kAuthorizationSource);
    const TdlibToolbox toolbox = *box();
    json request = {{"@type", "checkAuthenticationPassword"}, {"password", std::move(password)}};
    // Only locals are used after this await, so no lifetime check is needed as in
    // setTdlibParameters.
    answer = co_await toolbox.invoke(std::move(request));
  } catch (...) {
    L::e("AuthorizationStateProvider Error while setting password:", std::current_exception());
    throw;
  }
  if (!answer) {
    // Taking silence for success would clear the typed password and hide the failure.
    const QString message = QStringLiteral("No answer to the password check in time");
    L::e(QString(kAuthorizationSource) + " " + message);
    throw TdlibCoreException(message.toStdString(), kAuthorizationSource);
  }
  // Any answer other than an error counts as an accepted password.
  if (td::typeOf(*answer) != "error") co_return true;
  const int code = answer->value("code", 0);
  // Only 400 means a wrong password the user can retype. Another code, say 429, or a missing one,
  // read as 0, is logged and thrown.
  if (code == 400) co_return false;
  const std::string message = answer->value("message", "");
  L::e(QString("AuthorizationStateProvider Got TdError[%1]: %2 on setPassword()")
           .arg(code)
           .arg(QString::fromStdString(message)));
  throw TdlibCoreException::fromTd(kAuthorizationSource, *answer);
}

QCoro::Task<> AuthorizationStateProvider::logout() {
  if (!box()) co_return;
  const TdlibToolbox toolbox = *box();
  json request = {{"@type", "logOut"}};
  // The end of this task does not mean that the account is closed; that is learned from the later
  // updates in processUpdateAuthorizationState.
  co_await toolbox.invoke(std::move(request));
}

}  // namespace lumra::telegram
