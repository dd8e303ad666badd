#pragma once

#include <QWidget>

#include "conversation/chat/conversation_services.h"
#include "core/observable.h"

namespace lumra::conversation {

class MessageInputWidget;
class MessageText;

// A scheduled message's text: shown with its links, or, while editing, in a message input
// over `editedText` with the current text as placeholder; Enter or Escape leave the input.
class MessageEditableContent final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kGap = 8;

  MessageEditableContent(ConversationServices& services, const QString& messageText, bool editing,
                         core::ValueNotifier<QString>& editedText, QWidget* parent = nullptr);

  // Null while editing or when the text is empty.
  MessageText* text() const { return _text; }
  // Null while not editing.
  MessageInputWidget* input() const { return _input; }

 private:
  MessageText* _text = nullptr;
  MessageInputWidget* _input = nullptr;
};

}  // namespace lumra::conversation
