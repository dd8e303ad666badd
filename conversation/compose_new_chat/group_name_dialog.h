#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/completer.h"
#include "core/ui/alert_dialog.h"

namespace lumra::conversation {

// Asks for the name of a new group chat in an alert dialog with one required field. Saving a
// blank name shows "Group name is required" and keeps the dialog open; Escape closes it
// without a name. GUI thread.
class GroupNameDialog final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFieldMaxWidth = 400;
  static constexpr int kFieldGap = 16;

  // The trimmed name, or none when the dialog was closed without one.
  static QCoro::Task<std::optional<QString>> show(QWidget* origin);
  // Opens the dialog over the window of `origin`; it answers through `name()`.
  static GroupNameDialog* open(QWidget* origin);

  core::ui::AlertDialog& dialog() { return *_dialog; }
  QLineEdit& field() { return *_field; }
  QLabel& error() { return *_error; }
  core::Completer<std::optional<QString>> name() const { return _name; }
  // Saves when the field holds a name; else shows why not.
  void submit();

  ~GroupNameDialog() override;

 private:
  GroupNameDialog();

  QPointer<core::ui::AlertDialog> _dialog;
  QLineEdit* _field;
  QLabel* _error;
  core::Completer<std::optional<QString>> _name;
};

}  // namespace lumra::conversation
