#include "conversation/text_fields/note_text_field.h"

#include <QHBoxLayout>
#include <QPainter>

#include "conversation/text_fields/plain_text_field.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kSidePadding = 16;
constexpr int kVerticalPadding = 12;
constexpr int kTextPadding = 4;
}  // namespace

NoteTextField::NoteTextField(const QFont& font, QWidget* trailing, QWidget* parent)
    : QWidget(parent), _editor(new QPlainTextEdit(this)) {
  const auto& theme = core::ui::appTheme();
  setCursor(Qt::IBeamCursor);
  applyPlainTextFieldStyle(*_editor, font);
  _editor->setContentsMargins(0, kTextPadding, 0, kTextPadding);

  auto* row = new QHBoxLayout(this);
  const int gap = theme.spacingPx(2);
  row->setContentsMargins(kSidePadding + kBulletSize + gap, kVerticalPadding, kSidePadding,
                          kVerticalPadding);
  row->setSpacing(gap);
  row->addWidget(_editor, 1, Qt::AlignTop);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignTop);

  connect(_editor, &QPlainTextEdit::textChanged, this, [this] {
    enforcePlainTextMaxLength(*_editor, kMaxLength);
    fitPlainTextHeight(*_editor, 1, kMaxLines);
  });
  fitPlainTextHeight(*_editor, 1, kMaxLines);
}

void NoteTextField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kBulletColor));
  painter.drawEllipse(QRect(kSidePadding, kVerticalPadding + kBulletTop, kBulletSize, kBulletSize));
}

void NoteTextField::mousePressEvent(QMouseEvent* event) {
  _editor->setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

void NoteTextField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitPlainTextHeight(*_editor, 1, kMaxLines);
}

}  // namespace lumra::conversation
