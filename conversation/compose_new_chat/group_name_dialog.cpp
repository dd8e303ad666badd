/*
 * Builds the name form, places it in an alert dialog and hands the answer back through the `_name`
 * completer. Both Enter and the save button lead to `submit`, which completes with the name;
 * dismissal and destruction complete with none, so a caller waiting in `show` gets an answer on
 * each of these ways out.
 */
#include "conversation/compose_new_chat/group_name_dialog.h"

#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace lumra::conversation {

GroupNameDialog::GroupNameDialog() : _field(new QLineEdit(this)), _error(new QLabel(this)) {
  const auto& theme = core::ui::appTheme();
  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, kFieldGap, 0, kFieldGap);
  form->setSpacing(theme.spacingPx(1.5));
  auto* label = new QLabel(QStringLiteral("Group name"), this);
  label->setFont(theme.typography.font(core::ui::TextSize::sm, QFont::Medium));
  form->addWidget(label);
  _field->setObjectName(QStringLiteral("groupName"));
  _field->setMaximumWidth(kFieldMaxWidth);
  _field->setFont(theme.typography.font(core::ui::TextSize::sm));
  form->addWidget(_field);
  _error->setText(QStringLiteral("Group name is required"));
  _error->setFont(theme.typography.font(core::ui::TextSize::xs));
  QPalette palette = _error->palette();
  palette.setColor(QPalette::WindowText, theme.colors.destructive);
  _error->setPalette(palette);
  // The message is set up in advance and stays hidden until `submit` meets a blank name.
  _error->hide();
  form->addWidget(_error);
  connect(_field, &QLineEdit::returnPressed, this, &GroupNameDialog::submit);
}

GroupNameDialog::~GroupNameDialog() {
  // Covers the form being destroyed without a dismissal, which would otherwise leave `show`
  // waiting.
  _name.complete(std::nullopt);
}

GroupNameDialog* GroupNameDialog::open(QWidget* origin) {
  auto* content = new GroupNameDialog();
  // The button has `closes` off, so that `submit` decides and can keep the dialog open on a blank
  // name.
  content->_dialog = core::ui::AlertDialog::open(
      origin, QStringLiteral("Enter group name"),
      QStringLiteral("Enter group name here. Click save when you're done"),
      {{.label = QStringLiteral("Save changes"),
        .onPressed = [content] { content->submit(); },
        .closes = false}},
      content);
  connect(content->_dialog.data(), &core::ui::OverlayEntry::dismissed, content,
          [content] { content->_name.complete(std::nullopt); });
  content->_field->setFocus(Qt::PopupFocusReason);
  return content;
}

QCoro::Task<std::optional<QString>> GroupNameDialog::show(QWidget* origin) {
  auto answer = open(origin)->name().wait();
  co_return co_await answer;
}

void GroupNameDialog::submit() {
  // "  Team " is saved as "Team", and spaces alone count as blank.
  const QString name = _field->text().trimmed();
  _error->setVisible(name.isEmpty());
  if (name.isEmpty()) return;
  // Has to precede `dismiss`, whose signal completes with no name.
  _name.complete(name);
  if (_dialog) _dialog->dismiss();
}

}  // namespace lumra::conversation
