/*
 * Hands one later answer to the coroutines awaiting it: settling stores the value or error, then
 * emits a signal that wakes them.
 */
#include "whatsapp/client/cdp/deferred.h"

#include "core/next_emission.h"
#include "whatsapp/client/cdp/cdp_errors.h"

namespace lumra::whatsapp::cdp {

void Deferred::resolve(nlohmann::json value) {
  if (_settled) return;
  _settled = true;
  _value = std::move(value);
  // Emitted last, so a waiter resumed by the signal already finds the flag and the value in place.
  Q_EMIT settled();
}

void Deferred::reject(std::exception_ptr error) {
  if (_settled) return;
  _settled = true;
  _error = std::move(error);
  Q_EMIT settled();
}

QCoro::Task<nlohmann::json> Deferred::wait(std::shared_ptr<Deferred> deferred,
                                           std::chrono::milliseconds timeout,
                                           QString timeoutMessage) {
  if (!deferred->_settled) {
    auto woken = core::nextEmission(deferred.get(), &Deferred::settled, timeout);
    co_await woken;
    // Still unsettled after the wait means that the time ran out.
    if (!deferred->_settled) throw TimeoutError(timeoutMessage.toStdString());
  }
  if (deferred->_error) std::rethrow_exception(deferred->_error);
  co_return deferred->_value;
}

}  // namespace lumra::whatsapp::cdp
