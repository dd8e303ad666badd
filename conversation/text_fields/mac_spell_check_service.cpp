#include "conversation/text_fields/mac_spell_check_service.h"

namespace lumra::conversation {

QCoro::Task<std::vector<SuggestionSpan>> MacSpellCheckService::fetchSpellCheckSuggestions(
    QLocale, QString text) {
  // The checker outlives this service, which may not outlive the wait: once the service has
  // gone (the app signed out or restarted), its checker may have gone too.
  auto& checker = _checker;
  const std::weak_ptr<const bool> alive = _alive;
  const auto language = checker.languageForLocale(QLocale::system());
  std::vector<SuggestionSpan> spans;
  int offset = 0;
  while (true) {
    const auto range = co_await checker.checkSpelling(text, offset, language);
    // A range that does not move on would ask forever.
    if (alive.expired() || range.start < 0 || range.end <= offset) break;
    const auto guesses = co_await checker.guesses(text, range, language);
    if (alive.expired()) break;
    spans.push_back({range.start, range.end, guesses});
    offset = range.end;
  }
  co_return spans;
}

}  // namespace lumra::conversation
