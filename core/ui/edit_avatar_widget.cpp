/*
 * Paints a pressable avatar with an edit badge in its bottom-right corner. The hover state decides
 * whether the badge's surroundings are cut out of the picture, and badgeOpacity decides how
 * strongly the badge is drawn over it. Clicks go through QAbstractButton's own signal to the
 * callback given at construction.
 */
#include "core/ui/edit_avatar_widget.h"

#include <QPainter>

#include "core/ui/default_avatar_icons.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr int kBadgeFadeMs = 50;
constexpr qreal kAvatarPressedScale = 0.97;
constexpr qreal kEditIconExtent = 12;
}  // namespace

QPainterPath editIconBorderClip(const QSizeF& avatar) {
  // The hole is 20 + 2 * 2 = 24 across and shares the badge's centre, which leaves 2 pixels free
  // all round. For an avatar of 100 by 100 the centre is (90, 90) and the radius 12.
  const qreal cut = kAvatarEditBadgeSize + 2 * kAvatarEditBadgeGap;
  const QPointF centre(avatar.width() - kAvatarEditBadgeSize / 2.0,
                       avatar.height() - kAvatarEditBadgeSize / 2.0);
  QPainterPath area;
  area.addRect(QRectF(QPointF(0, 0), avatar));
  QPainterPath hole;
  hole.addEllipse(centre, cut / 2, cut / 2);
  return area.subtracted(hole);
}

void paintAvatarEditBadge(QPainter& painter, const QRectF& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(appTheme().colors.muted);
  painter.drawEllipse(box);
  const QPointF c = box.center();
  paintEditIcon(painter, QRectF(c.x() - kEditIconExtent / 2, c.y() - kEditIconExtent / 2,
                                kEditIconExtent, kEditIconExtent));
  painter.restore();
}

EditAvatarWidget::EditAvatarWidget(std::function<void()> onTap, const QString& name,
                                   const std::optional<QString>& image, int size, QWidget* parent)
    : QAbstractButton(parent), _size(size), _picture(image, personalAvatarChild(name)) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  _badgeOpacity.setDuration(kBadgeFadeMs);
  connect(&_badgeOpacity, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    // An empty function would throw when called, so an avatar without a callback ignores the
    // click.
    if (onTap) onTap();
  });
}

void EditAvatarWidget::setHovered(bool hovered) {
  if (hovered == _hovered) return;
  _hovered = hovered;
  const qreal from = badgeOpacity();
  _badgeOpacity.stop();
  _badgeOpacity.setStartValue(from);
  _badgeOpacity.setEndValue(hovered ? 1.0 : 0.0);
  _badgeOpacity.start();
  update();
}

// The animation's value counts only while it runs; at rest the hover flag alone gives the opacity,
// so the badge starts out invisible before any animation has run.
qreal EditAvatarWidget::badgeOpacity() const {
  if (_badgeOpacity.state() == QAbstractAnimation::Running)
    return _badgeOpacity.currentValue().toReal();
  return _hovered ? 1.0 : 0.0;
}

void EditAvatarWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) {
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin and back makes the picture shrink around its middle: at 100
    // pixels it becomes 97, with 1.5 free on each side.
    painter.translate(centre);
    painter.scale(kAvatarPressedScale, kAvatarPressedScale);
    painter.translate(-centre);
  }
  const QRectF box(0, 0, _size, _size);
  painter.save();
  if (_hovered) painter.setClipPath(editIconBorderClip(box.size()));
  _picture.paint(painter, box);
  // Drops the clip before the badge is drawn, since the badge lies inside the hole and would be
  // cut away. The pressed scale was set before the save, so it still applies to the badge.
  painter.restore();
  painter.setOpacity(badgeOpacity());
  paintAvatarEditBadge(painter, QRectF(_size - kAvatarEditBadgeSize, _size - kAvatarEditBadgeSize,
                                       kAvatarEditBadgeSize, kAvatarEditBadgeSize));
}

void EditAvatarWidget::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QAbstractButton::enterEvent(event);
}

void EditAvatarWidget::leaveEvent(QEvent* event) {
  setHovered(false);
  QAbstractButton::leaveEvent(event);
}

}  // namespace lumra::core::ui
