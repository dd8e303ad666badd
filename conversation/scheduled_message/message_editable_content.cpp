/*
 * Shows a message's text either as a read-only view or as an input, chosen once at construction;
 * switching means making a new widget. In the input each change is written to the caller's
 * notifier, which therefore holds the draft and must outlive this widget.
 */
#include "conversation/scheduled_message/message_editable_content.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "conversation/messages/message_text.h"
#include "conversation/text_fields/message_input_widget.h"
#include "conversation/text_fields/unfocuser.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

MessageEditableContent::MessageEditableContent(ConversationServices& services,
                                               const QString& messageText, bool editing,
                                               core::ValueNotifier<QString>& editedText,
                                               QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  if (!editing) {
    // An empty text leaves the column without a child and _text null.
    if (!messageText.isEmpty()) {
      _text = new MessageText(messageText, services.messageRows.urlOpener, this);
      column->addWidget(_text);
    }
    return;
  }
  _input = new MessageInputWidget(
      services.appSettings, services.spellCheck,
      MessageInputWidget::Config{
          .enabled = true,
          .font = core::ui::appTheme().typography.font(core::ui::TextSize::sm),
          .placeholder = messageText,
          .keepArrowKeys = true,
          .autofocus = true,
      },
      this);
  auto& editor = _input->editor();
  // Filled before textChanged is connected, so loading the draft doesn't write it back to the
  // notifier.
  editor.setPlainText(editedText.value());
  // setPlainText() leaves the cursor at the start; typing should go on at the end.
  editor.moveCursor(QTextCursor::End);
  connect(&editor, &QPlainTextEdit::textChanged, this,
          [&editedText, &editor] { editedText.set(editor.toPlainText()); });
  new Unfocuser(&editor);
  column->addWidget(_input);
}

}  // namespace lumra::conversation
