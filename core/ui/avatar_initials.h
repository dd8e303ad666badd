#pragma once

#include <QPainter>
#include <QString>

namespace lumra::core::ui {

// Up to two upper-case initials of a person's name; empty when the name has no letters.
QString avatarInitials(const QString& name);

// The initials badge: a muted circle with the initials stretched to fill it.
void paintAvatarInitials(QPainter& painter, const QRectF& box, const QString& initials);

}  // namespace lumra::core::ui
