/*
 * Lays out a frameless line edit with an optional trailing widget, and floats a placeholder over
 * them outside the layout. Text changes and the edit's focus events, caught by an event filter,
 * both lead to updatePlaceholder, which applies the rule in placeholderVisible. Placeholder and
 * trailing are held by QPointer, so they read as null once deleted.
 */
#include "core/ui/search_text_field.h"

#include <QEvent>
#include <QHBoxLayout>

#include "core/ui/smart_punctuation.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr int kTextLeft = 12;
constexpr int kTextPadding = 8;
}  // namespace

SearchTextField::SearchTextField(QWidget* placeholder, QWidget* trailing,
                                 bool placeholderOnlyWhileIdle, QWidget* parent)
    : QWidget(parent),
      _edit(new QLineEdit(this)),
      _placeholder(placeholder),
      _trailing(trailing),
      _placeholderOnlyWhileIdle(placeholderOnlyWhileIdle) {
  const auto& theme = appTheme();
  setCursor(Qt::IBeamCursor);
  _edit->setFrame(false);
  _edit->clear();
  _edit->setFont(theme.typography.font(TextSize::sm));
  _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                           .arg(theme.colors.foreground.name()));
  _edit->setTextMargins(0, 0, 0, 0);
  // Focus goes to the edit and not to this widget, so the filter is how focus changes are noticed
  // here.
  _edit->installEventFilter(this);
  enableSmartPunctuation(_edit);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kTextLeft, kTextPadding, kTextPadding, kTextPadding);
  row->setSpacing(theme.spacingPx(2));
  row->addWidget(_edit, 1);
  if (trailing) row->addWidget(trailing);
  if (placeholder) {
    // setParent hides the widget; the updatePlaceholder call at the end shows it again if the rule
    // allows. Raising puts it above the edit.
    placeholder->setParent(this);
    placeholder->raise();
  }
  connect(_edit, &QLineEdit::textChanged, this, [this] { updatePlaceholder(); });
  updatePlaceholder();
}

bool SearchTextField::placeholderVisible() const {
  // Typed text hides the placeholder in either mode; focus hides it only when
  // _placeholderOnlyWhileIdle is set.
  return _edit->text().isEmpty() && !(_placeholderOnlyWhileIdle && _edit->hasFocus());
}

void SearchTextField::updatePlaceholder() {
  if (_placeholder) _placeholder->setVisible(placeholderVisible());
}

QSize SearchTextField::sizeHint() const {
  // The taller of edit and trailing counts: 20 and 24 give 24 + 2 * 8 = 40.
  const int text = qMax(_edit->sizeHint().height(), _trailing ? _trailing->sizeHint().height() : 0);
  return {200, text + 2 * kTextPadding};
}

bool SearchTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    updatePlaceholder();
    Q_EMIT focusChanged(event->type() == QEvent::FocusIn);
  }
  // The event is passed on, so the edit still handles its own focus change.
  return QWidget::eventFilter(watched, event);
}

void SearchTextField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the placeholder, so it has to be placed again at each resize.
  if (_placeholder) _placeholder->setGeometry(rect().adjusted(kTextPadding / 2, 0, -kTextPadding, 0));
}

void SearchTextField::mousePressEvent(QMouseEvent* event) {
  // Presses on the padding, or ones a child leaves unhandled, arrive here and still start editing.
  _edit->setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

}  // namespace lumra::core::ui
