#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "conversation/messages/author/user_photo.h"
#include "conversation/messages/message_row_services.h"

namespace lumra::core::ui {
class CommonAvatarWidget;
}

namespace lumra::conversation {

// The small avatar of one reactor: the user's profile photo for id 0, the person's photo from
// the people directory for any other id, the default picture without one. GUI thread only.
class ReactionAvatar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 20;
  static constexpr int kPlaceholderSize = 14;
  static constexpr qint64 kUserId = 0;

  ReactionAvatar(MessageRowServices& services, std::optional<qint64> participantId,
                 bool isHighlighted, QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  QColor backgroundColor() const;
  const core::ui::CommonAvatarWidget& avatar() const { return *_avatar; }

 signals:
  // The picture changed: whoever paints it through itself draws it again.
  void pictureChanged();

 private:
  void followParticipant(MessageRowServices& services, qint64 participantId);
  void show(std::optional<QString> image);

  bool _highlighted;
  std::optional<QString> _image;
  core::ui::CommonAvatarWidget* _avatar = nullptr;
  std::unique_ptr<UserPhoto> _user;
  core::Subscription _participant;
};

}  // namespace lumra::conversation
