/*
 * Sends a request through the toolbox and turns the outcome into either a checked answer or a
 * logged TdlibCoreException. tdlibGet expects an object of a given type, tdlibGetAnySingle calls
 * it with a label derived from that type, and tdlibOkAction expects a bare ok. Both coroutines
 * tell three outcomes apart: the expected object, a TDLib error, and everything else, including no
 * answer.
 */
#include "telegram/engine/providers/tdlib_request_wrappers.h"

#include "telegram/engine/l.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
constexpr char kWrapperSource[] = "TdlibGetWrapper";

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

bool isError(const std::optional<nlohmann::json>& answer) {
  return answer && td::typeOf(*answer) == "error";
}

// Code 400 with the message "Chat not found" gives " [400]: Chat not found"; an absent code shows
// as 0 and an absent message as nothing.
QString errorSuffix(const nlohmann::json& error) {
  return QStringLiteral(" [%1]: %2")
      .arg(error.value("code", 0))
      .arg(q(error.value("message", std::string())));
}
}  // namespace

// Parameters are taken by value because the coroutine uses them after its first suspension, when
// the caller's temporaries may be gone.
QCoro::Task<nlohmann::json> tdlibGet(std::optional<TdlibToolbox> box, std::string type,
                                     nlohmann::json function, TdlibRequestLabel label,
                                     std::chrono::milliseconds timeout) {
  // Without a toolbox (a detached provider) the answer counts as missing.
  std::optional<nlohmann::json> answer;
  if (box) answer = co_await box->invoke(std::move(function), timeout);
  if (answer && td::typeOf(*answer) == type) co_return std::move(*answer);
  const QString failed = q(label.source) + " Failed to get " + label.subject;
  // A TDLib error keeps its own code and message in the log and is converted by fromTd, while
  // other mismatches are described by class name below.
  if (isError(answer)) {
    L::e(failed + errorSuffix(*answer));
    throw TdlibCoreException::fromTd(label.source, *answer);
  }
  // The answer may be empty here, so the optional itself is passed instead of being dereferenced.
  const std::string got = td::classNameOf(answer);
  L::e(failed + ": got " + q(got));
  throw TdlibCoreException("Got " + got + " instead of " + label.expected, label.source);
}

QCoro::Task<nlohmann::json> tdlibGetAnySingle(std::optional<TdlibToolbox> box, std::string type,
                                              nlohmann::json function) {
  // Worked out before `type` is moved into the call below; it serves as both the subject and the
  // expected name.
  const std::string expected = td::className(type);
  TdlibRequestLabel label{kWrapperSource, q(expected), expected};
  return tdlibGet(std::move(box), std::move(type), std::move(function), std::move(label),
                  TdlibClient::kDefaultTimeout);
}

QCoro::Task<> tdlibOkAction(std::optional<TdlibToolbox> box, nlohmann::json function) {
  // The text is taken before the request is moved into invoke, since the failure log lines need it
  // afterwards.
  const QString request = q(function.dump());
  std::optional<nlohmann::json> answer;
  if (box) answer = co_await box->invoke(std::move(function));
  if (answer && td::typeOf(*answer) == "ok") co_return;
  if (isError(answer)) {
    L::e(q(kWrapperSource) + " Failed to perform " + request + errorSuffix(*answer));
    throw TdlibCoreException::fromTd(kWrapperSource, *answer);
  }
  L::e(q(kWrapperSource) + " Failed to perform " + request);
  throw TdlibCoreException("Got " + td::classNameOf(answer) + " instead of td.Ok", kWrapperSource);
}

}  // namespace lumra::telegram
