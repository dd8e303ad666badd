/*
 * Underlines misspelled words from a memory of answers, asking the service about words it does not
 * know yet. highlightBlock never waits: it marks a new word as asked, queues check and leaves the
 * word plain. When check gets a bad verdict it stores it and highlights the affected blocks again,
 * and that pass finds the answer and draws the underline.
 */
#include "conversation/text_fields/spell_check_highlighter.h"

#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include "conversation/text_fields/autocorrect_words.h"
#include "core/fire_and_forget.h"

namespace lumra::conversation {

namespace {
// Words remembered at most; beyond that the memory starts afresh.
constexpr int kMaxRemembered = 4096;
constexpr QRgb kUnderlineColor = 0xFFEF4444;
}  // namespace

SpellCheckHighlighter::SpellCheckHighlighter(SpellCheckService& spellCheck, QTextDocument* document)
    : QSyntaxHighlighter(document), _spellCheck(spellCheck) {}

// A missing word yields a default value, an empty optional, just like a word still waiting.
std::optional<bool> SpellCheckHighlighter::isMisspelled(const QString& word) const {
  return _words.value(word);
}

void SpellCheckHighlighter::highlightBlock(const QString& text) {
  QTextCharFormat underline;
  underline.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  underline.setUnderlineColor(QColor::fromRgba(kUnderlineColor));
  const int length = static_cast<int>(text.size());
  for (int start = 0; start < length;) {
    const int end = autocorrect::findWordEnd(text, start);
    if (end == start) {
      ++start;
      continue;
    }
    const auto word = text.mid(start, end - start);
    if (const auto known = _words.constFind(word); known == _words.constEnd()) {
      if (_words.size() >= kMaxRemembered) _words.clear();
      // Entered before the question is sent, so further occurrences do not ask again.
      _words.insert(word, std::nullopt);
      // Asked after this pass: an answer at hand must not restyle during the highlighting.
      QTimer::singleShot(
          0, this, [this, word] { core::fireAndForget(check(word), "spell checking a word"); });
    } else if (known->value_or(false)) {
      setFormat(start, end - start, underline);
    }
    start = end;
  }
}

// Takes the word by value, because the coroutine outlives the call that started it.
QCoro::Task<> SpellCheckHighlighter::check(QString word) {
  QPointer<SpellCheckHighlighter> self(this);
  auto& spellCheck = _spellCheck;
  const auto spans = co_await spellCheck.fetchSpellCheckSuggestions(QLocale(), word);
  // The highlighter may have been destroyed during the wait; no member may be touched before this
  // test.
  if (!self) co_return;
  _words.insert(word, !spans.empty());
  // A correct word is already drawn plain, so only a misspelled one needs new highlighting.
  if (spans.empty() || !document()) co_return;
  for (auto block = document()->begin(); block.isValid(); block = block.next())
    if (block.text().contains(word)) rehighlightBlock(block);
}

}  // namespace lumra::conversation
