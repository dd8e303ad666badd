#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

#include "conversation/text_fields/autocorrect_editor.h"
#include "conversation/text_fields/spell_check_service.h"

namespace lumra::conversation {

// What the message input does while the user types, without any widget: checks the word at the
// caret, holds up to five suggestions for a popover, corrects a misspelled word once a separator
// finishes it, offers to revert that correction, and leaves alone the words the user insisted
// on. It reads and edits the text through `AutocorrectEditor` and asks `SpellCheckService`.
// GUI thread.
class AutocorrectTextFieldState final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSuggestionDelay{500};
  static constexpr int kMaxSuggestions = 5;

  enum class Key { undo, escape, up, down, left, right, enter, other };
  enum class KeyResult { consumed, passed };

  // The automatic correction last made: `end` is the start plus the TYPED word's length.
  struct AutocorrectContext {
    QString typedWord;
    QString correctedWord;
    int start = 0;
    int end = 0;
  };

  AutocorrectTextFieldState(AutocorrectEditor& editor, SpellCheckService& spellCheck,
                            std::chrono::milliseconds suggestionDelay = kSuggestionDelay,
                            QObject* parent = nullptr);
  ~AutocorrectTextFieldState() override;

  void setSuggestionsWhileTyping(bool on);
  void setAutomaticCorrection(bool on);
  bool automaticCorrection() const { return _automaticCorrection; }

  // The editor reports every change of text or selection; it is processed on the next turn of
  // the event loop (changes within one turn are processed once).
  void onValueChanged();
  // The editor reports that its undo history moved (an undo, a redo or a new step).
  void onUndoHistoryChanged();
  // A key seen before the field: consumed, or passed on to the field and then outwards.
  KeyResult handleKey(Key key, bool isRepeat);

  void chooseSuggestion(int index);
  void closeSuggestions();
  void closeRevertPopover();
  void revertToOriginal();
  // No refresh, debounce or popover acts after this.
  void dispose();

  bool suggestionsShown() const { return _suggestionsShown; }
  const QStringList& suggestions() const { return _suggestions; }
  std::optional<int> selectedIndex() const { return _selectedIndex; }
  // The start of the word the suggestions or the revert belong to; where the popovers point.
  int anchorOffset() const;
  bool revertShown() const { return _revertShown; }
  bool revertHighlighted() const { return _revertHighlighted; }
  const std::optional<AutocorrectContext>& autocorrectContext() const { return _context; }
  // True while a change waits for its turn or for the spell checker, the popover waits for
  // typing to rest, or a revert waits to close what it left open.
  bool isProcessing() const {
    return _changeScheduled || _stepsRunning > 0 || _debounce.isActive() || _revertClose.isActive();
  }

 Q_SIGNALS:
  // The suggestion popover's shown flag, list or selected index changed.
  void suggestionsChanged();
  // The revert popover's shown flag or highlight changed.
  void revertChanged();

 private:
  struct ManuallyCorrectedWord {
    QString word;
    std::optional<int> startIndex;  // set for an escaped word, tied to its place in the text
  };
  struct AutocorrectOperation {
    QString typedWord;
    int start = 0;
  };
  struct RevertedWord {
    QString word;
    int start = 0;
  };

  QCoro::Task<> processChange();
  QCoro::Task<> refreshSuggestions(bool show);
  void forgetCorrections();
  void updateEscapedWords(const QString& text);
  void checkForManualCorrection(const TextEditingValue& value);
  bool matchesManualCorrection(const QString& word, int start) const;
  void addManuallyCorrectedWord(const QString& word, std::optional<int> startIndex);
  void doAutocorrectIfNeeded();
  bool checkForAutocorrectRevert();
  void showRevertPopover();
  void escapeCurrentWord();
  bool handleAutocorrectUndo();
  void select(int index);

  AutocorrectEditor& _editor;
  SpellCheckService& _spellCheck;
  bool _suggestionsWhileTyping = true;
  bool _automaticCorrection = true;

  std::optional<TextEditingValue> _previous;
  QStringList _suggestions;
  int _wordStart = -1;
  int _wordEnd = -1;
  bool _suggestionsShown = false;
  bool _keyboardSelection = false;
  std::optional<int> _selectedIndex;
  bool _revertShown = false;
  bool _revertHighlighted = false;
  std::optional<AutocorrectContext> _context;
  std::vector<AutocorrectOperation> _operations;
  std::vector<ManuallyCorrectedWord> _manualCorrections;
  std::optional<RevertedWord> _reverted;

  QTimer _debounce;
  QTimer _revertClose;
  // Every change and every refresh takes a new number; a refresh applies its answer only while
  // it still holds the latest one.
  quint64 _refreshGeneration = 0;
  bool _changeScheduled = false;
  int _stepsRunning = 0;
  bool _disposed = false;
};

}  // namespace lumra::conversation
