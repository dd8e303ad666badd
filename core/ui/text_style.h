#pragma once

#include <QColor>
#include <QLabel>

#include "core/ui/theme.h"

namespace lumra::core::ui {

// Gives a label the theme's font of `size` and a text colour.
void applyTextStyle(QLabel* label, TextSize size, const QColor& color, int weight = QFont::Normal);

// A plain-text label in the theme's text style; `parent` owns it.
QLabel* makeLabel(const QString& text, TextSize size, const QColor& color, QWidget* parent,
                  int weight = QFont::Normal);

}  // namespace lumra::core::ui
