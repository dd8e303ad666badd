#include "core/ui/avatar_initials.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {

constexpr qreal kOuterInset = 6;
constexpr qreal kInnerInset = 8;

QString upperFirstLetters(const QList<uint>& letters, qsizetype count) {
  QString out;
  for (qsizetype i = 0; i < qMin(count, letters.size()); ++i) {
    const char32_t letter = letters[i];
    out += QString::fromUcs4(&letter, 1).toUpper();
  }
  return out;
}

}  // namespace

QString avatarInitials(const QString& name) {
  // Keep letters and white space only, by code point so that letters beyond the basic plane
  // survive and emoji go whole.
  QList<char32_t> kept;
  for (char32_t c : name.toUcs4())
    if (QChar::isLetter(c) || QChar::isSpace(c)) kept.push_back(c);
  const QString cleaned = QString::fromUcs4(kept.data(), kept.size()).trimmed();
  // Any white space separates parts (not only the plain space), so a tab never ends up as an
  // initial.
  static const QRegularExpression space(QStringLiteral("\\s"));
  QList<QList<uint>> parts;
  for (const QString& part : cleaned.split(space, Qt::SkipEmptyParts))
    parts.push_back(part.toUcs4());
  if (parts.isEmpty()) return {};
  if (parts.size() == 1) return upperFirstLetters(parts[0], 2);
  return upperFirstLetters(parts[0], 1) + upperFirstLetters(parts[1], 1);
}

void paintAvatarInitials(QPainter& painter, const QRectF& box, const QString& initials) {
  const Theme& theme = appTheme();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme.colors.muted);
  painter.drawEllipse(box);

  // The text with its inner inset is stretched to fill the box inside the outer inset.
  const QFont font = theme.typography.font(TextSize::base, QFont::DemiBold);
  const QFontMetricsF metrics(font);
  const qreal inner = kInnerInset * theme.scaling;
  const QSizeF natural(metrics.horizontalAdvance(initials) + 2 * inner,
                       metrics.height() + 2 * inner);
  const QRectF target = box.adjusted(kOuterInset, kOuterInset, -kOuterInset, -kOuterInset);
  if (target.isEmpty() || initials.isEmpty()) {
    painter.restore();
    return;
  }
  painter.translate(target.topLeft());
  painter.scale(target.width() / natural.width(), target.height() / natural.height());
  painter.setFont(font);
  painter.setPen(theme.colors.avatarInitials);
  painter.drawText(QRectF(QPointF(inner, inner), natural - QSizeF(2 * inner, 2 * inner)),
                   Qt::AlignCenter, initials);
  painter.restore();
}

}  // namespace lumra::core::ui
