/*
 * Decides when a typed word is corrected, when suggestions or a revert offer appear, and which
 * keys they take. A reported change is processed on a later event-loop turn: it fetches a hidden
 * suggestion list for the current word, and a separator typed next applies that list's first
 * fitting entry. The correction is remembered in `_context`, which the revert card, undo and the
 * check for retyped words rely on; words the user insists on go to `_manualCorrections` and are
 * left alone. Steps that wait for the spell checker check afterwards that the object still exists
 * and is not disposed.
 */
#include "conversation/text_fields/autocorrect_text_field_state.h"

#include <QPointer>
#include <cstdlib>

#include "conversation/text_fields/autocorrect_words.h"
#include "core/fire_and_forget.h"

namespace lumra::conversation {

using namespace autocorrect;

namespace {

constexpr std::chrono::milliseconds kRevertCloseDelay{10};
// A change longer or shorter than this is a paste or a cut, not typing.
constexpr int kMaxTypedLengthChange = 3;

bool equalsIgnoringCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Counts a running step for `isProcessing` and uncounts it when the step ends, unless the state
// was destroyed meanwhile.
class StepGuard {
 public:
  StepGuard(QObject* state, int& counter) : _state(state), _counter(&counter) { ++counter; }
  ~StepGuard() {
    if (_state) --*_counter;
  }
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;

 private:
  QPointer<QObject> _state;
  int* _counter;
};

}  // namespace

AutocorrectTextFieldState::AutocorrectTextFieldState(AutocorrectEditor& editor,
                                                     SpellCheckService& spellCheck,
                                                     std::chrono::milliseconds suggestionDelay,
                                                     QObject* parent)
    : QObject(parent), _editor(editor), _spellCheck(spellCheck) {
  _debounce.setSingleShot(true);
  _debounce.setInterval(suggestionDelay);
  connect(&_debounce, &QTimer::timeout, this, [this] {
    core::fireAndForget(refreshSuggestions(true), "showing spelling suggestions");
  });
  _revertClose.setSingleShot(true);
  _revertClose.setInterval(kRevertCloseDelay);
  connect(&_revertClose, &QTimer::timeout, this, [this] {
    closeRevertPopover();
    closeSuggestions();
  });
}

AutocorrectTextFieldState::~AutocorrectTextFieldState() {
  dispose();
}

void AutocorrectTextFieldState::dispose() {
  if (_disposed) return;
  _debounce.stop();
  _revertClose.stop();
  closeSuggestions();
  closeRevertPopover();
  // Set last, so closing still signals the listeners; a second call, as from the destructor, then
  // returns at once.
  _disposed = true;
}

void AutocorrectTextFieldState::setSuggestionsWhileTyping(bool on) {
  _suggestionsWhileTyping = on;
  if (on) return;
  _debounce.stop();
  // A hidden list stays, because automatic correction may still need it.
  if (_suggestionsShown) closeSuggestions();
}

void AutocorrectTextFieldState::setAutomaticCorrection(bool on) {
  _automaticCorrection = on;
}

int AutocorrectTextFieldState::anchorOffset() const {
  if (_revertShown && _context) return _context->start;
  if (_wordStart >= 0) return _wordStart;
  const auto value = _editor.value();
  return splitCurrentWord(value.text, value.selectionBase).wordStart();
}

void AutocorrectTextFieldState::onValueChanged() {
  if (_disposed || _changeScheduled) return;
  // Several reports in one event-loop turn, such as text and caret, become one processed change,
  // and the editor has finished its own edit by then.
  _changeScheduled = true;
  QTimer::singleShot(0, this, [this] {
    _changeScheduled = false;
    core::fireAndForget(processChange(), "checking the spelling of a change");
  });
}

QCoro::Task<> AutocorrectTextFieldState::processChange() {
  if (_disposed) co_return;
  QPointer<AutocorrectTextFieldState> self(this);
  StepGuard step(this, _stepsRunning);
  ++_refreshGeneration;
  const auto value = _editor.value();
  const auto length = value.text.size();
  // From 5 characters, a jump to 8 still counts as typing, while 9 clears the corrections, whose
  // offsets may no longer fit.
  if (value.text.isEmpty() ||
      (_previous && std::abs(length - _previous->text.size()) > kMaxTypedLengthChange))
    forgetCorrections();
  if (_reverted && length < _reverted->start + _reverted->word.size()) _reverted.reset();
  updateEscapedWords(value.text);
  checkForManualCorrection(value);
  const int caret = value.selectionBase;
  // Typing a space after "teh" takes the length from 3 to 4, and the character before caret 4 is
  // the separator. A longer insertion does not count even if it ends in one.
  const bool separatorTyped = _previous && length == _previous->text.size() + 1 && caret > 0 &&
                              caret <= length && isSeparator(value.text[caret - 1]);
  bool revertOpened = false;
  if (_automaticCorrection) {
    // This must come before `refreshSuggestions`, which clears the list gathered while the word
    // was being typed.
    if (separatorTyped) doAutocorrectIfNeeded();
    revertOpened = checkForAutocorrectRevert();
  }
  // Stored before waiting for the spell checker: a change processed meanwhile compares itself
  // with this one, so fast typing still sees each separator as typed.
  _previous = _editor.value();
  if (!revertOpened) {
    // Fetched without showing, so a correction is ready when a separator comes; the debounce below
    // repeats the check to show the card.
    co_await refreshSuggestions(false);
    if (!self || _disposed) co_return;
  }
  if (!revertOpened && !separatorTyped && _suggestionsWhileTyping) _debounce.start();
}

QCoro::Task<> AutocorrectTextFieldState::refreshSuggestions(bool show) {
  if (_disposed) co_return;
  QPointer<AutocorrectTextFieldState> self(this);
  StepGuard step(this, _stepsRunning);
  const auto value = _editor.value();
  const auto split = splitCurrentWord(value.text, value.selectionBase);
  closeSuggestions();
  // A later change or refresh raises the number, so a slow answer for an older word finds a
  // mismatch and is dropped.
  const auto generation = ++_refreshGeneration;
  if (split.word.isEmpty() || matchesManualCorrection(split.word, split.wordStart())) co_return;
  const auto spans = co_await _spellCheck.fetchSpellCheckSuggestions(QLocale(), split.word);
  if (!self || _disposed || generation != _refreshGeneration) co_return;
  const auto guesses = spans.empty() ? QStringList() : spans.front().suggestions;
  const auto filtered = filterSuggestionsByCase(split.word, guesses).mid(0, kMaxSuggestions);
  if (filtered.isEmpty()) co_return;
  _suggestions = filtered;
  _wordStart = split.wordStart();
  _wordEnd = split.wordStart() + static_cast<int>(split.word.size());
  closeRevertPopover();
  _suggestionsShown = show;
  Q_EMIT suggestionsChanged();
}

void AutocorrectTextFieldState::forgetCorrections() {
  _manualCorrections.clear();
  _operations.clear();
  _context.reset();
}

void AutocorrectTextFieldState::updateEscapedWords(const QString& text) {
  // Backwards, so erasing an entry does not shift those still to be visited.
  for (auto i = static_cast<int>(_manualCorrections.size()) - 1; i >= 0; --i) {
    auto& entry = _manualCorrections[i];
    if (!entry.startIndex) continue;
    const int start = *entry.startIndex;
    const auto now =
        start < text.size() ? text.mid(start, findWordEnd(text, start) - start) : QString();
    // An escaped word may grow: "teh" becomes "tehr" and the entry follows. Shortened to "te", it
    // no longer begins with the entry, which is dropped so the word can be checked again.
    if (!now.isEmpty() && now.startsWith(entry.word, Qt::CaseInsensitive)) {
      entry.word = now;
    } else {
      _manualCorrections.erase(_manualCorrections.begin() + i);
    }
  }
}

void AutocorrectTextFieldState::checkForManualCorrection(const TextEditingValue& value) {
  if (!_context || !_previous) return;
  // Copied because `addManuallyCorrectedWord` resets `_context`.
  const auto context = *_context;
  const int caret = value.selectionBase;
  // If "teh" at 0 was corrected, `end` is 3 and carets 0 to 4 count as near, leaving room for the
  // separator. Finding the typed word there again means the user insists on it.
  if (caret >= context.start && caret <= context.end + 1) {
    const bool again =
        equalsIgnoringCase(wordAtPosition(value.text, context.start), context.typedWord) ||
        (caret > context.start &&
         equalsIgnoringCase(wordAtPosition(value.text, caret - 1), context.typedWord));
    if (again) {
      addManuallyCorrectedWord(context.typedWord, std::nullopt);
      return;
    }
  }
  const auto split = splitCurrentWord(value.text, caret);
  if (equalsIgnoringCase(split.word, context.typedWord) && split.wordStart() >= context.start &&
      split.wordStart() <= context.end)
    addManuallyCorrectedWord(context.typedWord, std::nullopt);
}

bool AutocorrectTextFieldState::matchesManualCorrection(const QString& word, int start) const {
  return std::any_of(_manualCorrections.begin(), _manualCorrections.end(), [&](const auto& entry) {
    // An entry "teh" also spares longer words that begin with it, in either case; an entry without
    // a start never equals a position.
    return word.startsWith(entry.word, Qt::CaseInsensitive) || entry.startIndex == start;
  });
}

void AutocorrectTextFieldState::addManuallyCorrectedWord(const QString& word,
                                                         std::optional<int> startIndex) {
  const auto existing =
      std::find_if(_manualCorrections.begin(), _manualCorrections.end(),
                   [&](const auto& entry) { return equalsIgnoringCase(entry.word, word); });
  if (existing == _manualCorrections.end()) {
    _manualCorrections.push_back({word, startIndex});
  } else if (startIndex) {
    existing->startIndex = startIndex;
  }
  _context.reset();
}

void AutocorrectTextFieldState::doAutocorrectIfNeeded() {
  const auto value = _editor.value();
  const auto split = splitCurrentWord(value.text, value.selectionBase);
  const auto& word = split.word;
  const int start = split.wordStart();
  if (word.isEmpty()) return;
  // A reverted word is spared here only at its own place and in the same spelling, case included.
  if (_reverted && _reverted->word == word && _reverted->start == start) return;
  const bool insisted = std::any_of(
      _manualCorrections.begin(), _manualCorrections.end(),
      [&](const auto& entry) { return word.startsWith(entry.word, Qt::CaseInsensitive); });
  if (insisted) return;
  // Only a list checked for this very word may correct it.
  if (_suggestions.isEmpty() || _wordStart != start || _wordEnd != start + word.size()) return;
  const auto replacement = filterSuggestionsByCase(word, _suggestions).value(0);
  if (replacement.isEmpty() || replacement == word) return;
  const bool afterSeparator = !split.rest.isEmpty() && isSeparator(split.rest.front());
  // For "teh " at 0 corrected to "the", the caret lands at 0 + 3 + 1 = 4, behind the separator
  // just typed.
  const int caret = start + static_cast<int>(replacement.size()) + (afterSeparator ? 1 : 0);
  // Silent, so the logic does not take its own correction for typing.
  _editor.replace(start, start + static_cast<int>(word.size()), replacement, caret, true);
  _context = AutocorrectContext{word, replacement, start, start + static_cast<int>(word.size())};
  _operations.push_back({word, start});
}

bool AutocorrectTextFieldState::checkForAutocorrectRevert() {
  if (!_context || !_previous) return false;
  const auto value = _editor.value();
  // Deleting the space after the corrected "the " shrinks 4 characters to 3 and puts the caret at
  // `end`, 3; this offers the revert.
  if (value.text.size() != _previous->text.size() - 1 || value.selectionBase != _context->end)
    return false;
  showRevertPopover();
  return true;
}

void AutocorrectTextFieldState::showRevertPopover() {
  closeRevertPopover();
  closeSuggestions();
  // An answer still on its way belongs to the text before the revert was offered.
  ++_refreshGeneration;
  _revertShown = true;
  Q_EMIT revertChanged();
}

void AutocorrectTextFieldState::closeRevertPopover() {
  if (!_revertShown && !_revertHighlighted) return;
  _revertHighlighted = false;
  _revertShown = false;
  Q_EMIT revertChanged();
}

void AutocorrectTextFieldState::closeSuggestions() {
  // Worked out before the fields are cleared but signalled after, so listeners see the closed
  // state.
  const bool changed = _suggestionsShown || !_suggestions.isEmpty() || _selectedIndex;
  _suggestionsShown = false;
  _selectedIndex.reset();
  _wordStart = _wordEnd = -1;
  _suggestions.clear();
  _keyboardSelection = false;
  if (changed) Q_EMIT suggestionsChanged();
}

void AutocorrectTextFieldState::select(int index) {
  _selectedIndex = index;
  Q_EMIT suggestionsChanged();
}

void AutocorrectTextFieldState::chooseSuggestion(int index) {
  if (index < 0 || index >= _suggestions.size() || _wordStart < 0) return;
  const auto suggestion = _suggestions[index];
  const int start = _wordStart;
  const int end = _wordEnd;
  _editor.requestFocus();
  // Not silent: the chosen word is processed as a change, like typing.
  _editor.replace(start, end, suggestion, start + static_cast<int>(suggestion.size()), false);
  closeSuggestions();
}

void AutocorrectTextFieldState::revertToOriginal() {
  if (!_context) return;
  const auto context = *_context;
  const auto text = _editor.value().text;
  if (context.end > text.size()) return;
  // The offer followed the deletion of the separator, so a space is put back after the typed word.
  _editor.replace(context.start, context.end, context.typedWord + QLatin1Char(' '),
                  context.start + static_cast<int>(context.typedWord.size()) + 1, false);
  // Deferred so the change this edit reports is processed with `_context` still set: it looks like
  // a typed separator, and `checkForManualCorrection` then keeps the word from being corrected
  // again. Afterwards `_reverted` takes over its protection.
  QTimer::singleShot(0, this, [this, context] {
    _reverted = RevertedWord{context.typedWord, context.start};
    _manualCorrections.clear();
    _context.reset();
    _editor.requestFocus();
  });
  // A click on the card comes here without passing through `handleKey`, so the timer does the
  // closing.
  _revertClose.start();
}

void AutocorrectTextFieldState::escapeCurrentWord() {
  closeSuggestions();
  closeRevertPopover();
  const auto value = _editor.value();
  const auto split = splitCurrentWord(value.text, value.selectionBase);
  // The start is kept so the entry can follow the word as it grows.
  if (!split.word.isEmpty()) addManuallyCorrectedWord(split.word, split.wordStart());
  _context.reset();
}

bool AutocorrectTextFieldState::handleAutocorrectUndo() {
  const auto context = *_context;
  const auto text = _editor.value().text;
  const auto& corrected = context.correctedWord;
  int start = -1;
  int end = -1;
  if (context.start < text.size()) {
    // The corrected word is sought at its old place, then further on, as when an extra space moves
    // "the" in "in the " from 3 to 4; failing both, whatever word now stands at the old place is
    // taken.
    if (text.mid(context.start, corrected.size()) == corrected) {
      start = context.start;
      end = start + static_cast<int>(corrected.size());
    } else if (const auto found = text.indexOf(corrected, context.start); found >= 0) {
      start = static_cast<int>(found);
      end = start + static_cast<int>(corrected.size());
    } else {
      start = context.start;
      end = findWordEnd(text, start);
    }
  }
  // With no place found, the last occurrence anywhere is used; without one, false lets the field
  // run its ordinary undo.
  if (start < 0 || end <= start) {
    start = static_cast<int>(text.lastIndexOf(corrected));
    if (start < 0 || corrected.isEmpty()) return false;
    end = start + static_cast<int>(corrected.size());
  }
  _editor.replace(start, end, context.typedWord, start + static_cast<int>(context.typedWord.size()),
                  false);
  addManuallyCorrectedWord(context.typedWord, std::nullopt);
  return true;
}

void AutocorrectTextFieldState::onUndoHistoryChanged() {
  if (_disposed) return;
  const auto text = _editor.value().text;
  const auto before = _operations.size();
  // An undone correction shows by its typed word standing at its start again: "teh" at 0 where
  // "the" was. The word then counts as insisted on, or the next separator could correct it again.
  std::erase_if(_operations, [&](const AutocorrectOperation& operation) {
    if (!equalsIgnoringCase(text.mid(operation.start, operation.typedWord.size()),
                            operation.typedWord))
      return false;
    addManuallyCorrectedWord(operation.typedWord, std::nullopt);
    return true;
  });
  if (_operations.size() != before) _context.reset();
  // Words gone from the whole text need no more protection.
  std::erase_if(_manualCorrections, [&](const ManuallyCorrectedWord& entry) {
    return !text.contains(entry.word, Qt::CaseInsensitive);
  });
}

AutocorrectTextFieldState::KeyResult AutocorrectTextFieldState::handleKey(Key key, bool isRepeat) {
  using enum Key;
  // A held undo key passes to the field's own history, so it does not repeat this special step.
  if (key == undo && !isRepeat && _context) {
    return handleAutocorrectUndo() ? KeyResult::consumed : KeyResult::passed;
  }
  if (_suggestionsShown) {
    const auto count = static_cast<int>(_suggestions.size());
    switch (key) {
      case escape:
        isRepeat ? closeSuggestions() : escapeCurrentWord();
        return KeyResult::consumed;
      case down:
        closeSuggestions();
        return KeyResult::consumed;
      case up:
        // The first up selects the first entry and gives left, right and enter to the card; a
        // second up closes it.
        select(0);
        if (_keyboardSelection) {
          closeSuggestions();
        } else {
          _keyboardSelection = true;
        }
        return KeyResult::consumed;
      default:
        break;
    }
    if (!_keyboardSelection) return KeyResult::passed;
    const int current = _selectedIndex.value_or(0);
    switch (key) {
      case right:
        select((current + 1) % count);
        return KeyResult::consumed;
      case left:
        // Adding the count keeps the remainder from going negative: with 3 entries, left from 0
        // gives (0 + 3 - 1) % 3 = 2.
        select((current + count - 1) % count);
        return KeyResult::consumed;
      case enter:
        chooseSuggestion(current);
        return KeyResult::consumed;
      default:
        return KeyResult::passed;
    }
  }
  if (_revertShown) {
    switch (key) {
      case escape:
        isRepeat ? closeRevertPopover() : escapeCurrentWord();
        return KeyResult::consumed;
      case down:
        closeRevertPopover();
        return KeyResult::consumed;
      case up:
        if (_revertHighlighted) {
          closeRevertPopover();
        } else {
          _revertHighlighted = true;
          Q_EMIT revertChanged();
        }
        return KeyResult::consumed;
      case enter:
        revertToOriginal();
        closeRevertPopover();
        return KeyResult::consumed;
      default:
        return KeyResult::passed;
    }
  }
  // With no card open, escape leaves the field; without focus it passes on.
  if (key == escape && !isRepeat && _editor.hasFocus()) {
    _editor.unfocus();
    return KeyResult::consumed;
  }
  return KeyResult::passed;
}

}  // namespace lumra::conversation
