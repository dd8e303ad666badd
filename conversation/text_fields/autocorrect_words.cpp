/*
 * Finds the word around a caret or index and fits a list of suggestions to that word's letter
 * case. The functions keep no state and work on plain text: `isSeparator` decides where words
 * break, the two boundary scans stop on it, and the splitting functions cut the text at the
 * offsets those scans return. The case filter runs the three case tests on the word and on each
 * suggestion.
 */
#include "conversation/text_fields/autocorrect_words.h"

namespace lumra::conversation::autocorrect {

bool isSeparator(QChar c) {
  static const QString kPunctuation = QStringLiteral(".,;:!?()[]{}\"");
  return c.isSpace() || kPunctuation.contains(c);
}

int findWordStart(const QString& text, int index) {
  int i = qBound(0, index, static_cast<int>(text.size()));
  while (i > 0 && !isSeparator(text[i - 1])) --i;
  return i;
}

int findWordEnd(const QString& text, int index) {
  const int length = static_cast<int>(text.size());
  if (index >= length) return length;
  int i = qMax(0, index);
  while (i < length && !isSeparator(text[i])) ++i;
  return i;
}

QString wordAtPosition(const QString& text, int index) {
  // An index on a separator gives the word that ends there: in "hi there", index 2 yields "hi".
  if (index < 0 || index >= text.size()) return {};
  const int start = findWordStart(text, index);
  return text.mid(start, findWordEnd(text, index) - start);
}

WordSplit splitCurrentWord(const QString& text, int caret) {
  if (caret < 0 || caret > text.size()) return {};
  if (caret == 0) return {{}, {}, text};
  // The separator stays at the head of `rest`, so the three parts still join into the whole text.
  // For "say teh " with the caret at 8, `end` is 7 and `start` 4, giving "say ", "teh" and " ".
  // After two separators in a row the word is empty.
  if (isSeparator(text[caret - 1])) {
    const int end = caret - 1;
    const int start = findWordStart(text, end);
    return {text.left(start), text.mid(start, end - start), text.mid(end)};
  }
  const int start = findWordStart(text, caret);
  return {text.left(start), text.mid(start, caret - start), text.mid(caret)};
}

bool isLowerCase(const QString& word) {
  return word == word.toLower();
}
bool isUpperCase(const QString& word) {
  return word == word.toUpper();
}

bool isCapitalised(const QString& word) {
  return !word.isEmpty() && word.left(1) == word.left(1).toUpper() &&
         word.mid(1) == word.mid(1).toLower();
}

namespace {

QString capitalise(const QString& word) {
  return word.left(1).toUpper() + word.mid(1).toLower();
}

}  // namespace

QStringList filterSuggestionsByCase(const QString& word, const QStringList& suggestions) {
  // The tests can overlap: "I" is both upper case and capitalised, so "In" and "IT" both pass. If
  // nothing passes, the order of the checks below decides, and "I" turns the first suggestion into
  // upper case.
  const bool lower = isLowerCase(word);
  const bool upper = isUpperCase(word);
  const bool capitalised = isCapitalised(word);
  QStringList result;
  for (const auto& suggestion : suggestions) {
    if ((lower && isLowerCase(suggestion)) || (upper && isUpperCase(suggestion)) ||
        (capitalised && isCapitalised(suggestion)))
      result << suggestion;
  }
  if (!result.isEmpty() || suggestions.isEmpty()) return result;
  const auto& first = suggestions.first();
  if (lower) return {first.toLower()};
  if (upper) return {first.toUpper()};
  if (capitalised) return {capitalise(first)};
  return {first};
}

}  // namespace lumra::conversation::autocorrect
