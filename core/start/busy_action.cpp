/*
 * Wraps a coroutine action in a busy state: start marks it busy and launches run, which awaits the
 * action, reports a failure and clears the state.
 */
#include "core/start/busy_action.h"

#include "core/fire_and_forget.h"
#include "core/ui/toast.h"
#include "core/uncaught_errors.h"

namespace lumra::core {

BusyAction::BusyAction(QWidget* owner, Action action, QString failurePrefix,
                       BusyChanged onBusyChanged)
    : _owner(owner),
      _action(std::move(action)),
      _failurePrefix(std::move(failurePrefix)),
      _onBusyChanged(std::move(onBusyChanged)) {}

void BusyAction::start() {
  if (_busy) return;
  setBusy(true);
  // Action and prefix are passed by value, so the coroutine keeps its own copies if this object is
  // destroyed meanwhile.
  fireAndForget(run(_owner, this, _action, _failurePrefix), "BusyAction");
}

QCoro::Task<> BusyAction::run(QPointer<QWidget> owner, BusyAction* self, Action action,
                              QString failurePrefix) {
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    // Kept for later, so the owner check comes before the toast that needs the owner.
    failure = std::current_exception();
  }
  // The owner holds this object; once it is gone neither may be touched.
  if (!owner) co_return;
  if (failure)
    ui::Toast::showMessage(owner, failurePrefix + QString::fromStdString(describeError(failure)));
  self->setBusy(false);
}

void BusyAction::setBusy(bool busy) {
  _busy = busy;
  _onBusyChanged(busy);
}

}  // namespace lumra::core
