#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace lumra::core::ui {

// What typing `typed` after `before` turns into: `removeBefore` characters before the caret give
// way to `insert`.
struct SmartEdit {
  int removeBefore = 0;
  QString insert;

  bool operator==(const SmartEdit&) const = default;
};

// Smart dashes and quotes: a second hyphen makes an em dash; a straight quote opens after the
// start, white space or an opening bracket and closes everywhere else. None for other keys.
std::optional<SmartEdit> smartPunctuation(const QString& before, const QString& typed);

// Applies smart punctuation to what is typed into `field`, a QLineEdit or a QPlainTextEdit.
void enableSmartPunctuation(QWidget* field);

}  // namespace lumra::core::ui
