/*
 * Shows one reactor's picture through a child avatar widget that is rebuilt when the picture or
 * the lit state changes. The constructor chooses the source by id: nothing to follow, the user's
 * own photo, or an entry of the directory, and both live sources deliver into show(). show() keeps
 * the picture it was given, so setHighlighted() can rebuild the child with the same one over a new
 * ground.
 */
#include "conversation/messages/reactions/reaction_avatar.h"

#include "core/ui/app_avatar_widget.h"
#include "core/ui/default_avatar_icons.h"
#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

void paintPlaceholder(QPainter& painter, const QRectF& circle) {
  // Centres the icon in the circle: around a centre at (10, 10) an extent of 14 spans 3 to 17 on
  // both axes.
  const qreal extent = ReactionAvatar::kPlaceholderSize;
  core::ui::paintPersonalDefaultIcon(
      painter, QRectF(circle.center() - QPointF(extent / 2, extent / 2), QSizeF(extent, extent)));
}

}  // namespace

ReactionAvatar::ReactionAvatar(MessageRowServices& services, std::optional<qint64> participantId,
                               bool isHighlighted, QWidget* parent)
    : QWidget(parent), _highlighted(isHighlighted) {
  setFixedSize(kSize, kSize);
  if (!participantId) {
    show(std::nullopt);
  } else if (*participantId == kUserId) {
    _user = std::make_unique<UserPhoto>(services,
                                        [this](const auto& file, const QString&) { show(file); });
  } else {
    followParticipant(services, *participantId);
  }
}

QColor ReactionAvatar::backgroundColor() const {
  const auto& colors = core::ui::appTheme().colors;
  return _highlighted ? colors.muted : core::ui::withOpacity(colors.background, 0.5);
}

void ReactionAvatar::setHighlighted(bool highlighted) {
  // std::exchange stores the new state and returns the old one, so repeating a state neither
  // rebuilds the child nor emits pictureChanged.
  if (std::exchange(_highlighted, highlighted) != highlighted) show(_image);
}

void ReactionAvatar::followParticipant(MessageRowServices& services, qint64 participantId) {
  auto& entry = services.participants.participants()[participantId];
  const auto photoOf = [](const std::optional<core::ParticipantEntity>& person) {
    return person ? person->photoLocalUrl : std::nullopt;
  };
  _participant = entry.listen([this, photoOf](const auto& person) { show(photoOf(person)); });
  show(photoOf(entry.value()));
}

void ReactionAvatar::show(std::optional<QString> image) {
  _image = std::move(image);
  delete _avatar;
  _avatar =
      new core::ui::CommonAvatarWidget(_image, kSize, paintPlaceholder, backgroundColor(), this);
  // A child added to a parent that is already visible stays hidden until it is shown.
  _avatar->show();
  update();
  emit pictureChanged();
}

}  // namespace lumra::conversation
