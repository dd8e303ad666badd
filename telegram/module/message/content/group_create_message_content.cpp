/*
 * Shows one muted line naming the group that was created; the constructor styles the label and
 * setData writes its text.
 */
#include "telegram/module/message/content/group_create_message_content.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/chats_text_styles.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

GroupCreateMessageContent::GroupCreateMessageContent(MessageBubbleData data, QWidget* parent)
    : MessageContentView(std::move(data), parent), _label(new QLabel(this)) {
  const core::ui::ChatsTextStyles styles(core::ui::appTheme());
  // Without this QLabel guesses the format, and a title that looks like HTML would be rendered as
  // markup.
  _label->setTextFormat(Qt::PlainText);
  _label->setFont(styles.message().message.font);
  QPalette palette = _label->palette();
  palette.setColor(QPalette::WindowText, core::ui::appTheme().colors.mutedForeground);
  _label->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_label);
  // Passes a copy of _data, so that the first text and later updates are made in the same place.
  setData(_data);
}

void GroupCreateMessageContent::setData(MessageBubbleData data) {
  MessageContentView::setData(std::move(data));
  // Reads _data because `data` has been moved from.
  _label->setText(QStringLiteral("Created the group \"%1\"").arg(td::textAt(_data.content, {"title"})));
}

QString GroupCreateMessageContent::text() const {
  return _label->text();
}

}  // namespace lumra::telegram
