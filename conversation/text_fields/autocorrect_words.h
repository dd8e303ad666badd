#pragma once

#include <QString>
#include <QStringList>

namespace lumra::conversation::autocorrect {

// White space or one of .,;:!?()[]{}" ; the apostrophe and the hyphen join words.
bool isSeparator(QChar c);

// The text around a caret: what comes before the word, the word, and the rest.
struct WordSplit {
  QString before;
  QString word;
  QString rest;
  int wordStart() const { return static_cast<int>(before.size()); }
};

// The word at `caret`: the word just finished when a separator precedes the caret, else the
// part of the word up to the caret. A caret beyond the text gives three empty parts.
WordSplit splitCurrentWord(const QString& text, int caret);
int findWordStart(const QString& text, int index);
int findWordEnd(const QString& text, int index);
// The whole word around `index`; empty at or beyond the end of the text.
QString wordAtPosition(const QString& text, int index);

bool isLowerCase(const QString& word);
bool isUpperCase(const QString& word);
bool isCapitalised(const QString& word);

// The suggestions that share the word's case, in their order; when none does, the first one
// turned into the word's case (unchanged for a mixed-case word). The first entry is the best
// replacement of the word.
QStringList filterSuggestionsByCase(const QString& word, const QStringList& suggestions);

}  // namespace lumra::conversation::autocorrect
