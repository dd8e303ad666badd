#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace lumra::core {

// Runs one action at a time for a button: busy while it runs, a failure shown as a toast
// "<failurePrefix><error>", and idle again afterwards while the button still exists.
class BusyAction {
 public:
  using Action = std::function<QCoro::Task<>()>;
  using BusyChanged = std::function<void(bool)>;

  BusyAction(QWidget* owner, Action action, QString failurePrefix, BusyChanged onBusyChanged);

  bool busy() const { return _busy; }
  // Does nothing while busy.
  void start();

 private:
  static QCoro::Task<> run(QPointer<QWidget> owner, BusyAction* self, Action action,
                           QString failurePrefix);
  void setBusy(bool busy);

  QWidget* _owner;
  Action _action;
  QString _failurePrefix;
  BusyChanged _onBusyChanged;
  bool _busy = false;
};

}  // namespace lumra::core
