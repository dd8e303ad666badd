#pragma once

#include <QMap>
#include <QSet>

#include "conversation/text_fields/autocorrect_text_field_state.h"
#include "core/completer.h"
#include "support/test_support.h"

namespace lumra::testing {

// A spell checker that knows a few words: each scripted word is misspelled as a whole, with its
// guesses. A held word answers only when the test releases it.
class ScriptedSpellCheck final : public conversation::SpellCheckService {
 public:
  using Spans = std::vector<conversation::SuggestionSpan>;

  QMap<QString, QStringList> guesses;
  QSet<QString> held;
  QStringList asked;

  QCoro::Task<Spans> fetchSpellCheckSuggestions(QLocale, QString text) override {
    asked << text;
    if (!held.contains(text)) co_return spansFor(text);
    core::Completer<Spans> answer;
    _waiting.insert(text, answer);
    co_return co_await answer.wait();
  }

  void release(const QString& word) { _waiting.take(word).complete(spansFor(word)); }
  bool waiting(const QString& word) const { return _waiting.contains(word); }

 private:
  Spans spansFor(const QString& word) const {
    if (!guesses.contains(word)) return {};
    return {{0, static_cast<int>(word.size()), guesses[word]}};
  }

  QMap<QString, core::Completer<Spans>> _waiting;
};

// A plain text buffer with a caret, typed into one key at a time; each edit reaches the state as
// the Qt field would report it.
class TextBuffer final : public conversation::AutocorrectEditor {
 public:
  conversation::AutocorrectTextFieldState* state = nullptr;
  QString text;
  int caret = 0;
  bool focused = true;

  conversation::TextEditingValue value() const override { return {text, caret, caret}; }
  void replace(int start, int end, const QString& with, int newCaret, bool silent) override {
    text.replace(start, end - start, with);
    caret = newCaret;
    if (!silent) changed();
  }
  bool hasFocus() const override { return focused; }
  void requestFocus() override { focused = true; }
  void unfocus() override { focused = false; }

  // Types `keys` one by one, each processed before the next.
  void type(const QString& keys) {
    for (const auto key : keys) {
      replace(caret, caret, QString(key), caret + 1, false);
      settle();
    }
  }
  void backspace() {
    replace(caret - 1, caret, {}, caret - 1, false);
    settle();
  }
  void paste(const QString& clip) {
    replace(caret, caret, clip, caret + static_cast<int>(clip.size()), false);
    settle();
  }
  void moveCaret(int to) {
    caret = to;
    changed();
    settle();
  }
  void clear() {
    replace(0, static_cast<int>(text.size()), {}, 0, false);
    settle();
  }
  // Waits until the state has processed everything, popover delay included.
  void settle() const {
    waitUntil([this] { return !state->isProcessing(); });
  }

 private:
  void changed() { state->onValueChanged(); }
};

}  // namespace lumra::testing
