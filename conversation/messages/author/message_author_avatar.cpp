/*
 * Shows a message sender's avatar at a fixed size, made in one of three ways. For the user's own
 * profile a callback hands the picture and name to `show`, for a participant a builder function
 * makes the avatar, and any other sender gets one without picture or name. A left release inside
 * the widget opens a participant through `showAuthorInPanel`.
 */
#include "conversation/messages/author/message_author_avatar.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "conversation/messages/author/author_press.h"
#include "conversation/messages/author/participant_builder.h"
#include "core/ui/app_avatar_widget.h"

namespace lumra::conversation {

MessageAuthorAvatar::MessageAuthorAvatar(MessageRowServices& services, core::MessageSender sender,
                                         QWidget* parent)
    : QWidget(parent), _services(services), _sender(std::move(sender)) {
  setFixedSize(kSize, kSize);
  // Created before any avatar, because `show` adds to it through `layout()`.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (std::holds_alternative<core::MessageMyProfileSender>(_sender)) {
    _user = std::make_unique<UserPhoto>(
        services, [this](const auto& file, const QString& name) { show(file, name); });
    return;
  }
  if (const auto* person = std::get_if<core::MessageParticipantSender>(&_sender)) {
    setCursor(Qt::PointingHandCursor);
    _avatar = new ParticipantBuilder(
        services, person->messengerParticipantId, person->dialogId,
        [](QWidget* parent, const std::optional<core::ParticipantEntity>& person) {
          // Without a person the avatar gets no picture and an empty name.
          auto* avatar = new core::ui::AppAvatarWidget(
              person ? person->photoLocalUrl : std::nullopt,
              person ? person->displayName : QString(), kSize, false, parent);
          // Lets the mouse events through to this widget, which handles the release.
          avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
          return avatar;
        },
        this);
    layout->addWidget(_avatar);
    return;
  }
  show(std::nullopt, QString());
}

bool MessageAuthorAvatar::isPressable() const {
  return std::holds_alternative<core::MessageParticipantSender>(_sender);
}

void MessageAuthorAvatar::press() {
  showAuthorInPanel(_services, _sender);
}

void MessageAuthorAvatar::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release here even when the pointer has left the widget, so the position is
  // checked.
  if (event->button() == Qt::LeftButton && isPressable() && rect().contains(event->position().toPoint()))
    press();
}

void MessageAuthorAvatar::show(const std::optional<QString>& image, const QString& name) {
  // Deleting the old avatar also takes it out of the layout.
  delete _avatar;
  _avatar = new core::ui::AppAvatarWidget(image, name, kSize, false, this);
  _avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout()->addWidget(_avatar);
}

}  // namespace lumra::conversation
