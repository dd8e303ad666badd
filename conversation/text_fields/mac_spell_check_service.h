#pragma once

#include <memory>

#include "conversation/text_fields/spell_check_service.h"
#include "platform/spell_checker/spell_checker.h"

namespace lumra::conversation {

// Spell checking through the system's spell checker, in the language of the system's locale
// (the locale argument is not used): every misspelled range with its guesses. GUI thread.
class MacSpellCheckService final : public SpellCheckService {
 public:
  explicit MacSpellCheckService(platform::SpellChecker& checker) : _checker(checker) {}

  QCoro::Task<std::vector<SuggestionSpan>> fetchSpellCheckSuggestions(QLocale locale,
                                                                      QString text) override;

 private:
  platform::SpellChecker& _checker;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::conversation
