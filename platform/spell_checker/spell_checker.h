#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace lumra::platform {

// A range of a text in UTF-16 offsets, end exclusive; a negative start when there is none.
struct SpellingRange {
  int start = -1;
  int end = -1;

  bool operator==(const SpellingRange&) const = default;
};

// The system's spell checker. Called on the GUI thread; the checking happens off it.
class SpellChecker {
 public:
  virtual ~SpellChecker() = default;
  // The first misspelled word of `text` that starts at or after `offset`.
  virtual QCoro::Task<SpellingRange> checkSpelling(QString text, int offset, QString language) = 0;
  // Replacements for the word at `range` of `text`, best first.
  virtual QCoro::Task<QStringList> guesses(QString text, SpellingRange range, QString language) = 0;
  // The checker's language code for `locale`.
  virtual QString languageForLocale(const QLocale& locale) const = 0;
};

}  // namespace lumra::platform
