#pragma once

#include <QWidget>
#include <memory>

#include "conversation/messages/author/user_photo.h"
#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"

namespace lumra::conversation {

// The 36-wide avatar of a message's author: the user's profile photo, a person's photo or
// initials, else the default picture. A person's avatar opens them in the side panel.
class MessageAuthorAvatar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 36;

  MessageAuthorAvatar(MessageRowServices& services, core::MessageSender sender,
                      QWidget* parent = nullptr);

  bool isPressable() const;
  // What a press does.
  void press();
  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void show(const std::optional<QString>& image, const QString& name);

  MessageRowServices& _services;
  core::MessageSender _sender;
  QWidget* _avatar = nullptr;
  std::unique_ptr<UserPhoto> _user;
};

}  // namespace lumra::conversation
