#include "conversation/text_fields/spell_check_highlighter.h"

#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include "core/fire_and_forget.h"

namespace lumra::conversation {

namespace {
// Paragraphs remembered at most; the field's own text rarely has more.
constexpr int kMaxRemembered = 256;
constexpr QRgb kUnderlineColor = 0xFFEF4444;
}  // namespace

SpellCheckHighlighter::SpellCheckHighlighter(SpellCheckService& spellCheck, QTextDocument* document)
    : QSyntaxHighlighter(document), _spellCheck(spellCheck) {}

const std::vector<std::pair<int, int>>* SpellCheckHighlighter::knownMisspellings(
    const QString& text) const {
  const auto it = _misspellings.constFind(text);
  return it == _misspellings.constEnd() ? nullptr : &*it;
}

void SpellCheckHighlighter::highlightBlock(const QString& text) {
  if (text.trimmed().isEmpty()) return;
  const auto* ranges = knownMisspellings(text);
  if (!ranges) {
    // Checked after this pass: an answer at hand must not restyle during the highlighting.
    if (!_checking.contains(text)) {
      _checking.insert(text);
      QTimer::singleShot(0, this, [this, text] {
        core::fireAndForget(check(text), "spell checking a paragraph");
      });
    }
    return;
  }
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  format.setUnderlineColor(QColor::fromRgba(kUnderlineColor));
  for (const auto& [start, end] : *ranges) setFormat(start, end - start, format);
}

QCoro::Task<> SpellCheckHighlighter::check(QString text) {
  QPointer<SpellCheckHighlighter> self(this);
  auto& spellCheck = _spellCheck;
  const auto spans = co_await spellCheck.fetchSpellCheckSuggestions(QLocale(), text);
  if (!self) co_return;
  _checking.remove(text);
  if (_misspellings.size() >= kMaxRemembered) _misspellings.clear();
  auto& ranges = _misspellings[text];
  for (const auto& span : spans) ranges.emplace_back(span.start, span.end);
  if (!document()) co_return;
  for (auto block = document()->begin(); block.isValid(); block = block.next())
    if (block.text() == text) rehighlightBlock(block);
}

}  // namespace lumra::conversation
