/*
 * Builds a note field from a private editor that reports its height for a given width, and a
 * widget that paints the bullet beside it. A text or width change makes the editor refit: it
 * measures its wrapped lines, sets the scroll bar policy and tells the layout to ask for its size
 * again. The bullet is painted into the row's left margin, so margin and painting must use the
 * same constants.
 */
#include "conversation/text_fields/note_text_field.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include "conversation/text_fields/plain_text_field.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kSidePadding = 16;
constexpr int kNoteVerticalPadding = 12;
constexpr int kTextPadding = 4;

// As tall as its text wrapped at whatever width a layout offers, so the field is never fixed
// to the width it happened to have before the panel was laid out.
class NoteEditor final : public QPlainTextEdit {
 public:
  explicit NoteEditor(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
      // Cutting the text emits textChanged again from inside this handler; the nested call finds
      // the text within the limit, so it goes no deeper.
      enforcePlainTextMaxLength(*this, NoteTextField::kMaxLength);
      refit();
    });
    refit();
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return fit(width).height; }
  QSize sizeHint() const override {
    const int width = QPlainTextEdit::sizeHint().width();
    return {width, heightForWidth(width)};
  }
  // The height of a single line, whatever the text, so a tight layout may shrink the field down to
  // that.
  QSize minimumSizeHint() const override {
    const int width = QPlainTextEdit::minimumSizeHint().width();
    return {width, plainTextFitForWidth(*this, width, 1, 1).height};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    // The fit depends on the width alone, so a change of height, often the result of an earlier
    // refit, needs no new one.
    if (event->size().width() != event->oldSize().width()) refit();
  }

 private:
  PlainTextFit fit(int width) const {
    return plainTextFitForWidth(*this, width, 1, NoteTextField::kMaxLines);
  }
  void refit() {
    // The scroll bar only shows once the text outgrows the field.
    setVerticalScrollBarPolicy(fit(width()).scrolls ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
    updateGeometry();
  }
};

}  // namespace

NoteTextField::NoteTextField(const QFont& font, QWidget* trailing, QWidget* parent)
    : QWidget(parent), _editor(new NoteEditor(this)) {
  const auto& theme = core::ui::appTheme();
  setCursor(Qt::IBeamCursor);
  applyPlainTextFieldStyle(*_editor, font);
  // plainTextFitForWidth adds these margins to the height: one line of 17 px makes the editor 17 +
  // 4 + 4 = 25 px tall.
  _editor->setContentsMargins(0, kTextPadding, 0, kTextPadding);

  auto* row = new QHBoxLayout(this);
  const int gap = theme.spacingPx(2);
  row->setContentsMargins(kSidePadding + kBulletSize + gap, kNoteVerticalPadding, kSidePadding,
                          kNoteVerticalPadding);
  row->setSpacing(gap);
  row->addWidget(_editor, 1, Qt::AlignTop);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignTop);
}

void NoteTextField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kBulletColor));
  painter.drawEllipse(
      QRect(kSidePadding, kNoteVerticalPadding + kBulletTop, kBulletSize, kBulletSize));
}

// Reached by clicks beside the editor, such as on the bullet or the padding, so that the whole
// area behaves as part of the text field.
void NoteTextField::mousePressEvent(QMouseEvent* event) {
  _editor->setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

}  // namespace lumra::conversation
