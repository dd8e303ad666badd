#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace lumra::testing {

// Texts other people choose that Qt would read as markup if a label let it.
inline const QStringList kMarkupLookalikes{
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=\"/tmp/lumra-outside.png\">"),
    QStringLiteral("<a href=\"https://example.com\">y</a>"),
    QStringLiteral("a &lt; b"),
};

// What a label or tooltip with automatic text format draws, as plain text.
inline QString shownAsAutoText(const QString& text, Qt::TextFormat format = Qt::AutoText) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

inline QString shownText(const QLabel& label) {
  return shownAsAutoText(label.text(), label.textFormat());
}

}  // namespace lumra::testing
