#pragma once

#include <QAbstractButton>
#include <QPainterPath>
#include <QVariantAnimation>
#include <functional>

#include "core/ui/app_avatar_widget.h"

namespace lumra::core::ui {

inline constexpr int kAvatarEditBadgeSize = 20;
inline constexpr int kAvatarEditBadgeGap = 2;

// The avatar's area minus a circle around the edit badge in the bottom-right corner, leaving
// a ring of the gap between badge and avatar.
QPainterPath editIconBorderClip(const QSizeF& avatar);

// The badge: a muted circle with the edit icon.
void paintAvatarEditBadge(QPainter& painter, const QRectF& box);

// A person's avatar that can be pressed to change it; hovering shows the edit badge.
class EditAvatarWidget : public QAbstractButton {
  Q_OBJECT
 public:
  EditAvatarWidget(std::function<void()> onTap, const QString& name,
                   const std::optional<QString>& image, int size, QWidget* parent = nullptr);

  bool isHovered() const { return _hovered; }
  qreal badgeOpacity() const;
  QSize sizeHint() const override { return QSize(_size, _size); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);

  int _size;
  AvatarPicture _picture;
  bool _hovered = false;
  QVariantAnimation _badgeOpacity;
};

}  // namespace lumra::core::ui
