#pragma once

#include <QMargins>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "conversation/text_fields/autocorrect_text_field_state.h"

class QKeyEvent;
class QLabel;

namespace lumra::core::ui {
class FloatingPopover;
}

namespace lumra::conversation {

class SpellCheckHighlighter;
class SpellCheckSuggestionsView;
class AutocorrectRevertView;

// The message input's text box: a borderless plain-text field with a placeholder and optional
// views left and right, whose typing is spell checked and corrected by
// `AutocorrectTextFieldState`. Its undo stack is the field's undo history. The spelling popovers
// open 20 px below the word, placed from the text layout; they take clicks but never the
// keyboard, and close when the field loses the focus. GUI thread.
class AutocorrectTextField final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPopoverGap = 20;

  struct Switches {
    bool suggestionsWhileTyping = true;  // "checkSpellingWhileTyping"
    bool automaticCorrection = true;     // "correctSpellingAutomatically"
    bool builtInSpellChecking = true;    // "checkGrammarWithSpelling"
    bool operator==(const Switches&) const = default;
  };

  struct Config {
    QString placeholder;
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    // By default 12 × the scaling factor left and right, 8 × above and below.
    std::optional<QMargins> padding;
    // None: unbounded; at least one line is always shown.
    std::optional<int> maxLines;
    QFont font;
    bool autofocus = false;
    Switches switches;
  };

  AutocorrectTextField(SpellCheckService& spellCheck, Config config, QWidget* parent = nullptr);
  ~AutocorrectTextField() override;

  QPlainTextEdit& editor();
  AutocorrectTextFieldState& state() { return *_state; }
  const Switches& switches() const { return _switches; }
  void setSwitches(Switches switches);
  // Asked for each key the spelling popovers left alone; true sends it on to the enclosing views
  // instead of the text.
  void setPassesOutwards(std::function<bool(const QKeyEvent&)> passes);
  bool placeholderVisible() const;
  // The open popovers' cards, or null.
  SpellCheckSuggestionsView* suggestionsView() const;
  AutocorrectRevertView* revertView() const;
  SpellCheckHighlighter* highlighter() const { return _highlighter; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Editor;

  void updateSuggestionsPopover();
  void updateRevertPopover();
  core::ui::FloatingPopover* openPopover(QWidget* card);
  void closePopover(QPointer<core::ui::FloatingPopover>& popover);
  void updatePlaceholder();

  SpellCheckService& _spellCheck;
  Config _config;
  Switches _switches;
  Editor* _editor;
  QLabel* _placeholder;
  std::unique_ptr<AutocorrectTextFieldState> _state;
  SpellCheckHighlighter* _highlighter = nullptr;
  QPointer<core::ui::FloatingPopover> _suggestionsPopover;
  QPointer<SpellCheckSuggestionsView> _suggestionsView;
  QPointer<core::ui::FloatingPopover> _revertPopover;
  QPointer<AutocorrectRevertView> _revertView;
  bool _shownOnce = false;
};

}  // namespace lumra::conversation
