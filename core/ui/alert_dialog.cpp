#include "core/ui/alert_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/card.h"
#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
// The dimmed page behind the card.
constexpr qreal kScrimOpacity = 0.6;
}  // namespace

AlertDialog* AlertDialog::open(QWidget* origin, const QString& title, const QString& text,
                               std::vector<AlertDialogAction> actions, QWidget* content) {
  return new AlertDialog(origin, title, text, std::move(actions), content);
}

AlertDialog::AlertDialog(QWidget* origin, const QString& title, const QString& text,
                         std::vector<AlertDialogAction> actions, QWidget* content)
    : OverlayEntry(origin) {
  const auto& theme = appTheme();

  auto* centre = new QVBoxLayout(this);
  auto* card = new Card(this);
  card->setFixedWidth(kWidth);
  centre->addWidget(card, 0, Qt::AlignCenter);
  auto* body = card->body();
  body->setSpacing(theme.spacingPx(2));

  _title = new QLabel(title, card);
  _title->setFont(theme.typography.font(TextSize::lg, QFont::DemiBold));
  _title->setWordWrap(true);
  body->addWidget(_title);
  _text = new QLabel(text, card);
  _text->setFont(theme.typography.font(TextSize::sm));
  _text->setWordWrap(true);
  _text->setTextFormat(Qt::PlainText);
  QPalette muted = _text->palette();
  muted.setColor(QPalette::WindowText, theme.colors.mutedForeground);
  _text->setPalette(muted);
  body->addWidget(_text);
  if (content) {
    content->setParent(card);
    body->addWidget(content);
  }

  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, theme.spacingPx(2), 0, 0);
  row->setSpacing(theme.spacingPx(2));
  row->addStretch(1);
  for (auto& action : actions) {
    auto* button = new Button(action.label, action.variant, card);
    connect(button, &QAbstractButton::clicked, this,
            [this, onPressed = std::move(action.onPressed), closes = action.closes] {
              if (onPressed) onPressed();
              if (closes) dismiss();
            });
    _buttons.push_back(button);
    row->addWidget(button);
  }
  body->addLayout(row);
  // The layer is already shown: what it holds shows now rather than a turn later.
  card->show();
}

Button* AlertDialog::button(const QString& label) const {
  for (auto* button : _buttons)
    if (button->text() == label) return button;
  return nullptr;
}

void AlertDialog::mousePressEvent(QMouseEvent* event) {
  // Beside the card: the page behind stays out of reach until the dialog is answered.
  event->accept();
}

void AlertDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), withOpacity(Qt::black, kScrimOpacity));
}

}  // namespace lumra::core::ui
