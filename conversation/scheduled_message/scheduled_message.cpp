/*
 * Puts one scheduled message on screen as a row inside a context menu, and passes its clicks to
 * the Wm. The Wm holds the editing flag and the draft: a change of the flag replaces the whole
 * row, while a change of the draft only switches the save button. The pointers to the parts are
 * set anew with each row, so they must not be kept by callers across such a change. On destruction
 * the listeners go first, then the widgets, then the Wm's notifiers.
 */
#include "conversation/scheduled_message/scheduled_message.h"

#include <QVBoxLayout>

#include "conversation/messages/author/message_author_avatar.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/message_layout.h"
#include "conversation/scheduled_message/message_editable_content.h"
#include "conversation/scheduled_message/scheduled_message_time_widget.h"
#include "core/ui/button.h"
#include "core/ui/context_menu.h"

namespace lumra::conversation {

ScheduledMessage::ScheduledMessage(ConversationServices& services,
                                   core::SendLaterMessageEntity sendLaterMessage, QWidget* parent)
    : QWidget(parent), _services(services), _wm(services, std::move(sendLaterMessage)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  build();
  // Subscribed after the first build(), which the constructor runs itself.
  _editingSubscription = _wm.isEditing().listen([this](bool) { build(); });
  _textSubscription = _wm.editedText().listen([this](const QString&) {
    // _save belongs to the current row and is null unless that row is being edited.
    if (_save) _save->setEnabled(_wm.canSaveMessage());
  });
}

ScheduledMessage::~ScheduledMessage() {
  // Cancelled before the children go: what they write to the Wm must not start a build() or reach
  // a deleted _save.
  _editingSubscription.cancel();
  _textSubscription.cancel();
  // The row's views (a menu waiting for deletion among them) write to the Wm while they go,
  // and the Wm goes before the base class would delete them.
  for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
  // Last, because the children deleted above still use the notifiers.
  _wm.dispose();
}

std::vector<core::ui::MenuItem> ScheduledMessage::menuItems() {
  std::vector<core::ui::MenuItem> items;
  // A failed message offers only "Delete" and "Send Now", so its row can't enter editing from
  // here.
  if (!_wm.isFailed())
    items.push_back({.label = QStringLiteral("Edit"), .onSelected = [this] { _wm.onEditPressed(); }});
  items.push_back({.label = QStringLiteral("Delete"), .onSelected = [this] { _wm.onDeletePressed(); }});
  items.push_back({.label = QStringLiteral("Send Now"), .onSelected = [this] { _wm.onSendNowPressed(); }});
  return items;
}

// The editing flag changes the content, the trailing column and the menu: the row is built anew.
void ScheduledMessage::build() {
  const bool editing = _wm.isEditing().value();
  const auto& message = _wm.sendLaterMessage();
  auto& rows = _services.messageRows;
  const core::MessageSender me = core::MessageMyProfileSender{};
  auto* body = new QWidget;
  auto* insets = new QVBoxLayout(body);
  insets->setContentsMargins(kInset, 4, kInset, 4);
  // Bound to the Wm's draft and not to a copy, so what has been typed outlives this row.
  _content = new MessageEditableContent(_services, message.messageText, editing, _wm.editedText());
  insets->addWidget(new MessageLayout(
      MessageLayoutParts{
          .avatar = new MessageAuthorAvatar(rows, me),
          .title = new MessageAuthorTitle(rows, me, false),
          .content = _content,
          .time = buildTrailing(body),
      },
      true, false, body));
  // Made while the old menu still exists; the old one is then taken out of the layout, so the
  // layout holds a single row.
  auto* menu = new core::ui::ContextMenu(body, menuItems(), !editing, this);
  // Deleted later: the old row may be running the handler that led here.
  if (_menu) {
    layout()->removeWidget(_menu);
    _menu->hide();
    // Until the event loop deletes it the old menu is still a child of this widget, which the
    // destructor allows for.
    _menu->deleteLater();
  }
  _menu = menu;
  layout()->addWidget(menu);
}

QWidget* ScheduledMessage::buildTrailing(QWidget* parent) {
  auto* trailing = new QWidget(parent);
  auto* column = new QVBoxLayout(trailing);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  const auto& message = _wm.sendLaterMessage();
  // Both are cleared first, as they still point into the old row and may not be made again: a
  // failed message has no time button, and a row not being edited has no save button.
  _time = nullptr;
  _save = nullptr;
  if (_wm.isFailed()) {
    column->addWidget(new ScheduledMessageFailedWidget(trailing), 0, Qt::AlignRight);
  } else {
    _time = new ScheduledMessageTimeWidget(message.sendDate, message.type, trailing);
    connect(_time, &QAbstractButton::clicked, this, [this] { _wm.onTimeEditPressed(); });
    column->addWidget(_time, 0, Qt::AlignRight);
  }
  if (_wm.isEditing().value()) {
    _save = new core::ui::Button(QStringLiteral("Save"), core::ui::ButtonVariant::primary, trailing);
    _save->setFillColor(ScheduledMessageTimeWidget::kAccent);
    // A fresh draft equals the message's text, so the button starts disabled; the draft's listener
    // enables it later.
    _save->setEnabled(_wm.canSaveMessage());
    connect(_save, &QAbstractButton::clicked, this, [this] { _wm.onSavePressed(); });
    column->addWidget(_save, 0, Qt::AlignRight);
  }
  column->addStretch(1);
  return trailing;
}

}  // namespace lumra::conversation
