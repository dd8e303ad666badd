#include "core/ui/text_style.h"

namespace lumra::core::ui {

void applyTextStyle(QLabel* label, TextSize size, const QColor& color, int weight) {
  label->setFont(appTheme().typography.font(size, weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label->setPalette(palette);
}

QLabel* makeLabel(const QString& text, TextSize size, const QColor& color, QWidget* parent,
                  int weight) {
  auto* label = new QLabel(parent);
  // Callers show names and texts written by others: Qt must never read them as markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  applyTextStyle(label, size, color, weight);
  return label;
}

}  // namespace lumra::core::ui
