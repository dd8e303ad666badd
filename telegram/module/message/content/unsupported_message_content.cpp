/*
 * Names the TDLib type of a content that has no view, in one small muted line. The constructor and
 * later updates fill the label through the same setData.
 */
#include "telegram/module/message/content/unsupported_message_content.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/theme.h"
#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

QLabel* smallMutedLabel(QWidget* parent) {
  const auto& theme = core::ui::appTheme();
  auto* label = new QLabel(parent);
  // Plain text, so that nothing in the shown string is read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setFont(theme.typography.font(core::ui::TextSize::xs));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
  label->setPalette(palette);
  return label;
}

UnsupportedMessageContent::UnsupportedMessageContent(MessageBubbleData data, QWidget* parent)
    : MessageContentView(std::move(data), parent), _label(smallMutedLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_label);
  // The argument is a copy of _data, so the base can take it over without moving a member into
  // itself.
  setData(_data);
}

void UnsupportedMessageContent::setData(MessageBubbleData data) {
  // The base goes first: data is moved away here, and the label is then read from _data.
  MessageContentView::setData(std::move(data));
  _label->setText(QString::fromUtf8(td::typeOf(_data.content)) +
                  QStringLiteral(" is not supported yet"));
}

QString UnsupportedMessageContent::text() const {
  return _label->text();
}

}  // namespace lumra::telegram
