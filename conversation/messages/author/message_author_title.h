#pragma once

#include <QWidget>

#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"

namespace lumra::conversation {

class MessageSenderBuilder;

// The name of a message's author, "Loading..." as a placeholder while it loads. Pressing it
// opens the person in the side panel, only for a person of a group chat.
class MessageAuthorTitle final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kLoading = QStringLiteral("Loading...");

  MessageAuthorTitle(MessageRowServices& services, core::MessageSender sender, bool messageInGroup,
                     QWidget* parent = nullptr);

  bool isPressable() const;
  void press();
  // The name shown, or "Loading..." while loading.
  QString shownText() const;
  bool isLoading() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  MessageRowServices& _services;
  core::MessageSender _sender;
  bool _messageInGroup;
  MessageSenderBuilder* _name;
};

}  // namespace lumra::conversation
