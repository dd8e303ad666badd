#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumra::conversation {

// One misspelled range of a text (UTF-16 offsets, end exclusive) with its guesses.
struct SuggestionSpan {
  int start = 0;
  int end = 0;
  QStringList suggestions;

  bool operator==(const SuggestionSpan&) const = default;
};

// Spell checking as the text fields use it: the misspelled ranges of a text, in text order,
// each with its guesses; empty when nothing is misspelled. GUI thread.
class SpellCheckService {
 public:
  virtual ~SpellCheckService() = default;
  virtual QCoro::Task<std::vector<SuggestionSpan>> fetchSpellCheckSuggestions(QLocale locale,
                                                                              QString text) = 0;
};

}  // namespace lumra::conversation
