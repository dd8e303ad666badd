#include "core/ui/app_avatar_widget.h"

#include <QPainter>
#include <QPainterPath>

#include "core/ui/avatar_initials.h"
#include "core/ui/default_avatar_icons.h"
#include "core/ui/theme.h"
#include "core/utils/image_reading.h"

namespace lumra::core::ui {

namespace {
// The default personal icon is the avatar's size divided by the golden ratio squared.
constexpr qreal kPersonalIconDivisor = 3.236;
constexpr qreal kGroupIconExtent = 20;

QRectF centred(const QRectF& outer, qreal extent) {
  return QRectF(outer.center().x() - extent / 2, outer.center().y() - extent / 2, extent, extent);
}
}  // namespace

AvatarChildPainter personalAvatarChild(const QString& name) {
  const QString initials = avatarInitials(name);
  if (!initials.isEmpty())
    return
        [initials](QPainter& p, const QRectF& circle) { paintAvatarInitials(p, circle, initials); };
  return [](QPainter& p, const QRectF& circle) {
    paintPersonalDefaultIcon(p, centred(circle, circle.width() / kPersonalIconDivisor));
  };
}

AvatarChildPainter groupAvatarChild() {
  return [](QPainter& p, const QRectF& circle) {
    paintGroupDefaultIcon(p, centred(circle, kGroupIconExtent));
  };
}

AvatarPicture::AvatarPicture(const std::optional<QString>& image, AvatarChildPainter child,
                             std::optional<QColor> background)
    : _hasImageSource(image.has_value()), _child(std::move(child)), _background(background) {
  // A failed load is not an error for an avatar: it stays a plain circle.
  if (image) _image = readImage(*image);
}

AvatarPicture::AvatarPicture(QImage decoded, AvatarChildPainter child,
                             std::optional<QColor> background)
    : _hasImageSource(true),
      _image(std::move(decoded)),
      _child(std::move(child)),
      _background(background) {}

void AvatarPicture::paint(QPainter& painter, const QRectF& circle) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_background.value_or(appTheme().colors.muted));
  painter.drawEllipse(circle);
  if (!_image.isNull()) {
    // Cover: scale to fill the circle, crop what sticks out.
    const QSizeF scaled =
        QSizeF(_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, _image);
  } else if (!_hasImageSource && _child) {
    _child(painter, circle);
  }
  painter.restore();
}

CommonAvatarWidget::CommonAvatarWidget(const std::optional<QString>& image, int size,
                                       ChildPainter child, std::optional<QColor> background,
                                       QWidget* parent)
    : QWidget(parent), _size(size), _picture(image, std::move(child), background) {
  setFixedSize(size, size);
}

void CommonAvatarWidget::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (_painted.isNull() || _painted.devicePixelRatio() != ratio) {
    _painted = QPixmap(QSize(_size, _size) * ratio);
    _painted.setDevicePixelRatio(ratio);
    _painted.fill(Qt::transparent);
    QPainter picture(&_painted);
    _picture.paint(picture, QRectF(0, 0, _size, _size));
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, _painted);
}

AppAvatarWidget::AppAvatarWidget(const std::optional<QString>& image, const QString& name, int size,
                                 bool isGroup, QWidget* parent)
    : CommonAvatarWidget(image, size, isGroup ? groupAvatarChild() : personalAvatarChild(name),
                         std::nullopt, parent),
      _isGroup(isGroup),
      _hasInitials(!avatarInitials(name).isEmpty()) {}

AvatarContent AppAvatarWidget::content() const {
  if (picture().hasImageSource())
    return picture().hasImage() ? AvatarContent::image : AvatarContent::plain;
  if (_isGroup) return AvatarContent::groupIcon;
  return _hasInitials ? AvatarContent::initials : AvatarContent::personalIcon;
}

}  // namespace lumra::core::ui
