/*
 * Provides an animated on/off switch and a settings row that holds one. The checked state lives in
 * the button; the animation only supplies the thumb's position, from 0 (off) to 1 (on), while it
 * runs. A change by click starts a slide from the toggled() signal, while checkStateSet() makes a
 * change by setChecked() jump. The row keeps no state and forwards to its switch.
 */
#include "core/ui/switch_row.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/painting.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr int kThumbSlideMs = 120;
}

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _thumb.setDuration(kThumbSlideMs);
  _thumb.setEasingCurve(QEasingCurve::OutCubic);
  // Real start and end values give currentValue() something to return before the first toggle.
  _thumb.setStartValue(0.0);
  _thumb.setEndValue(0.0);
  connect(&_thumb, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    _thumb.stop();
    // Starts from where the thumb is now, so a second click during a slide turns it round in
    // place: at 0.4 it goes back from 0.4 to 0.
    _thumb.setStartValue(_thumb.currentValue());
    _thumb.setEndValue(on ? 1.0 : 0.0);
    _thumb.start();
  });
}

// setChecked() calls this before it emits toggled(). With both ends already at the target, the
// slide started by that signal has no distance to cover.
void Switch::checkStateSet() {
  // Set without a click: jump, no slide.
  _thumb.stop();
  _thumb.setStartValue(isChecked() ? 1.0 : 0.0);
  _thumb.setEndValue(isChecked() ? 1.0 : 0.0);
}

QSize Switch::sizeHint() const {
  const Theme& theme = appTheme();
  return QSize(theme.spacingPx(9), theme.spacingPx(5));
}

void Switch::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  const ColorScheme& c = theme.colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  // At rest the button's own state decides, so the drawing does not depend on what the animation
  // last held.
  const qreal t = _thumb.state() == QAbstractAnimation::Running ? _thumb.currentValue().toReal()
                                                                : (isChecked() ? 1.0 : 0.0);
  // The track keeps its hinted size and is centred vertically if the widget is made taller.
  const QRectF track = QRectF(QPointF(0, 0), QSizeF(sizeHint()))
                           .translated(0, (height() - sizeHint().height()) / 2.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(blend(c.input, c.primary, t));
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const qreal inset = 2;
  const qreal d = track.height() - 2 * inset;
  // For a track of 36 by 20 the thumb is 16 across and x runs from 2 to 18, which leaves the same
  // inset at both ends.
  const qreal x = track.left() + inset + t * (track.width() - d - 2 * inset);
  painter.setBrush(blend(c.foreground, c.background, t));
  painter.drawEllipse(QRectF(x, track.top() + inset, d, d));
}

SwitchRow::SwitchRow(const QString& title, const QString& description, bool checked,
                     QWidget* parent)
    : QWidget(parent), _switch(new Switch(this)) {
  const Theme& theme = appTheme();
  // Set before a caller can connect to the switch, so the initial state reaches no outside
  // listener as a change.
  _switch->setChecked(checked);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, theme.spacingPx(2), 0, theme.spacingPx(2));
  row->setSpacing(theme.spacingPx(4));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(theme.spacingPx(0.5));
  texts->addWidget(makeLabel(title, TextSize::sm, theme.colors.foreground, this, QFont::Medium));
  if (!description.isEmpty()) {
    auto* descriptionLabel =
        makeLabel(description, TextSize::xs, theme.colors.mutedForeground, this);
    descriptionLabel->setWordWrap(true);
    texts->addWidget(descriptionLabel);
  }
  // The texts take all spare width, and the switch stays at the right edge.
  row->addLayout(texts, 1);
  row->addWidget(_switch, 0, Qt::AlignVCenter);
}

bool SwitchRow::isChecked() const {
  return _switch->isChecked();
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the row cancels the click. The enabled test is needed because toggle() also
  // works on a disabled button.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      _switch->isEnabled())
    _switch->toggle();
}

}  // namespace lumra::core::ui
