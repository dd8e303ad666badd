/*
 * Builds the message text box around a plain-text editor and shows what the autocorrect logic
 * decides. Keys reach the logic first, then the outward filter, then the text; changed values go
 * to the logic, which edits the text back through `replace`. The logic's two change signals drive
 * the update methods, which open, refresh or close a card from its current state. The logic holds
 * a reference to the editor and the editor a raw pointer to the logic, so setup and teardown must
 * keep their order.
 */
#include "conversation/text_fields/autocorrect_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>

#include "conversation/text_fields/plain_text_field.h"
#include "conversation/text_fields/spell_check_highlighter.h"
#include "conversation/text_fields/spell_check_popovers.h"
#include "core/ui/popover.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

using Key = AutocorrectTextFieldState::Key;

Key autocorrectKey(const QKeyEvent& event) {
  // Undo is matched as a shortcut before the plain key codes, because it is a key combination;
  // redo gets no key of its own and falls to `other`.
  if (event.matches(QKeySequence::Undo)) return Key::undo;
  switch (event.key()) {
    case Qt::Key_Escape:
      return Key::escape;
    case Qt::Key_Up:
      return Key::up;
    case Qt::Key_Down:
      return Key::down;
    case Qt::Key_Left:
      return Key::left;
    case Qt::Key_Right:
      return Key::right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::enter;
    default:
      return Key::other;
  }
}

QMargins defaultPadding() {
  const auto& theme = core::ui::appTheme();
  const int side = theme.spacingPx(3);
  const int top = theme.spacingPx(2);
  return {side, top, side, top};
}

}  // namespace

// The Qt text box under the autocorrect logic: reports each change of its value once, applies
// the logic's edits as single undo steps, and lets the logic see every key first.
class AutocorrectTextField::Editor final : public QPlainTextEdit, public AutocorrectEditor {
 public:
  explicit Editor(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, &Editor::reportChange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &Editor::reportChange);
    connect(this, &QPlainTextEdit::selectionChanged, this, &Editor::reportChange);
    connect(this, &QPlainTextEdit::undoAvailable, this, &Editor::reportHistory);
    connect(this, &QPlainTextEdit::redoAvailable, this, &Editor::reportHistory);
  }

  AutocorrectTextFieldState* state = nullptr;
  std::function<bool(const QKeyEvent&)> passesOutwards;

  TextEditingValue value() const override {
    const auto cursor = textCursor();
    // The anchor is the selection base, so with text selected the logic's caret is where the
    // selection began, not its moving end.
    return {toPlainText(), cursor.anchor(), cursor.position()};
  }

  void replace(int start, int end, const QString& text, int caret, bool silent) override {
    // Qt emits its change signals during the edit, so the flag must cover both the insertion and
    // the caret move; the former value is put back for nested calls.
    const bool wasSilent = std::exchange(_silent, silent);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    cursor.setPosition(caret);
    setTextCursor(cursor);
    _silent = wasSilent;
    // Without this, a later signal, such as one from restyling, would report the silent edit after
    // all.
    if (silent) _reported = value();
  }

  bool hasFocus() const override { return QWidget::hasFocus(); }
  void requestFocus() override { setFocus(Qt::OtherFocusReason); }
  void unfocus() override { clearFocus(); }

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusOutEvent(event);
    // A card left open would act on keys that now go elsewhere.
    if (state) {
      state->closeSuggestions();
      state->closeRevertPopover();
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (state && state->handleKey(autocorrectKey(*event), event->isAutoRepeat()) ==
                     AutocorrectTextFieldState::KeyResult::consumed) {
      event->accept();
      return;
    }
    if (passesOutwards && passesOutwards(*event)) {
      event->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // The availability signals fire only when undo or redo becomes possible or impossible. A
    // second undo in a longer history may change neither, so the keys notify the logic too.
    if (state && (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)))
      state->onUndoHistoryChanged();
  }

 private:
  void reportChange() {
    if (_silent || !state) return;
    // Restyling by the highlighter also reports a change; only a new value counts.
    auto now = value();
    if (_reported == now) return;
    _reported = std::move(now);
    state->onValueChanged();
  }
  void reportHistory() {
    if (state) state->onUndoHistoryChanged();
  }

  bool _silent = false;
  std::optional<TextEditingValue> _reported;
};

// `_config` must be initialised before the placeholder that reads it, and `_editor` before its
// viewport is used as a parent, so the member order in the class matters.
AutocorrectTextField::AutocorrectTextField(SpellCheckService& spellCheck, Config config,
                                           QWidget* parent)
    : QWidget(parent),
      _spellCheck(spellCheck),
      _config(std::move(config)),
      _editor(new Editor(this)),
      _placeholder(new QLabel(_config.placeholder, _editor->viewport())) {
  const auto& theme = core::ui::appTheme();
  setCursor(Qt::IBeamCursor);
  _state = std::make_unique<AutocorrectTextFieldState>(*_editor, spellCheck);
  _editor->state = _state.get();

  applyPlainTextFieldStyle(*_editor, _config.font);
  _editor->setLineWrapMode(_config.maxLines == 1 ? QPlainTextEdit::NoWrap
                                                 : QPlainTextEdit::WidgetWidth);

  _placeholder->setFont(_config.font);
  _placeholder->setStyleSheet(
      QStringLiteral("color: %1; padding: 1px 0;").arg(theme.colors.mutedForeground.name()));
  _placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
  _placeholder->adjustSize();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(_config.padding.value_or(defaultPadding()));
  row->setSpacing(theme.spacingPx(2));
  if (_config.leading) row->addWidget(_config.leading, 0, Qt::AlignBottom);
  row->addWidget(_editor, 1);
  if (_config.trailing) row->addWidget(_config.trailing, 0, Qt::AlignBottom);

  connect(_editor, &QPlainTextEdit::textChanged, this, [this] {
    updatePlaceholder();
    fitPlainTextHeight(*_editor, 1, _config.maxLines);
  });
  connect(_state.get(), &AutocorrectTextFieldState::suggestionsChanged, this,
          &AutocorrectTextField::updateSuggestionsPopover);
  connect(_state.get(), &AutocorrectTextFieldState::revertChanged, this,
          &AutocorrectTextField::updateRevertPopover);
  setSwitches(_config.switches);
  fitPlainTextHeight(*_editor, 1, _config.maxLines);
  updatePlaceholder();
}

AutocorrectTextField::~AutocorrectTextField() {
  // Members go before child widgets, so the editor outlives `_state` and must lose its pointer
  // first. Disposing here lets the closing signals run their handlers while the popover pointers
  // still exist; those are destroyed before `_state`.
  _editor->state = nullptr;
  _state->dispose();
  // They lie on the window, which may outlive the field.
  delete _suggestionsPopover.data();
  delete _revertPopover.data();
}

QPlainTextEdit& AutocorrectTextField::editor() {
  return *_editor;
}

void AutocorrectTextField::setSwitches(Switches switches) {
  _switches = switches;
  _state->setSuggestionsWhileTyping(switches.suggestionsWhileTyping);
  _state->setAutomaticCorrection(switches.automaticCorrection);
  // The highlighter exists only while its switch is on. Setting the same value again changes
  // nothing, and the exchange to null lets a later switch-on create a new one.
  if (switches.builtInSpellChecking && !_highlighter) {
    _highlighter = new SpellCheckHighlighter(_spellCheck, _editor->document());
  } else if (!switches.builtInSpellChecking && _highlighter) {
    _highlighter->setDocument(nullptr);
    delete std::exchange(_highlighter, nullptr);
  }
}

void AutocorrectTextField::setPassesOutwards(std::function<bool(const QKeyEvent&)> passes) {
  _editor->passesOutwards = std::move(passes);
}

bool AutocorrectTextField::placeholderVisible() const {
  // Qt counts a widget as visible only when its ancestors are shown, so this is also false for an
  // empty field not yet on screen.
  return _placeholder->isVisible();
}

// A closed card lingers until its deletion.
SpellCheckSuggestionsView* AutocorrectTextField::suggestionsView() const {
  return _suggestionsPopover ? _suggestionsView : nullptr;
}

AutocorrectRevertView* AutocorrectTextField::revertView() const {
  return _revertPopover ? _revertView : nullptr;
}

void AutocorrectTextField::updatePlaceholder() {
  _placeholder->setVisible(_editor->document()->isEmpty());
}

// Under the word the cards belong to, wherever the field has moved since they opened; above
// it when the window ends below the line, as for a chat's input, so the card never hides it.
core::ui::FloatingPopover* AutocorrectTextField::openPopover(QWidget* card) {
  // The card is the whole surface: no padding around it.
  return new core::ui::FloatingPopover(_editor->viewport(), card, 0, [this, card] {
    QTextCursor word(_editor->document());
    // The text may have shrunk since the offset was stored. The character count includes the final
    // block separator, so "abc" counts 4 and the last valid position is 3.
    word.setPosition(qBound(0, _state->anchorOffset(), _editor->document()->characterCount() - 1));
    const auto line = _editor->cursorRect(word);
    auto* viewport = _editor->viewport();
    const auto below =
        core::ui::toWindow(viewport, QPoint(line.left(), line.bottom() + 1 + kPopoverGap));
    const int height = card->sizeHint().height();
    // With the viewport at the window's origin, a line from 660 to 679 puts the card at 679 + 1 +
    // 20 = 700. A card 40 high would end at 740, so in a window 720 high it goes to 660 - 20 - 40
    // = 600 instead.
    if (below.y() + height <= viewport->window()->height()) return below;
    return core::ui::toWindow(viewport, QPoint(line.left(), line.top() - kPopoverGap - height));
  });
}

void AutocorrectTextField::closePopover(QPointer<core::ui::FloatingPopover>& popover) {
  if (!popover) return;
  // The press on the card may be what closes it.
  popover->hide();
  popover->deleteLater();
  // Cleared at once, so the next opening builds a new popover while this one awaits deletion.
  popover = nullptr;
}

void AutocorrectTextField::updateSuggestionsPopover() {
  const auto& state = *_state;
  if (!state.suggestionsShown()) return closePopover(_suggestionsPopover);
  // An open card keeps its list and only its selection moves. That is enough because
  // `refreshSuggestions` closes the old list, and with it the card, before it stores a new one.
  if (!_suggestionsPopover) {
    _suggestionsView = new SpellCheckSuggestionsView(
        state.suggestions(), [this](int index) { _state->chooseSuggestion(index); },
        [this] { _state->closeSuggestions(); });
    _suggestionsPopover = openPopover(_suggestionsView);
  }
  _suggestionsView->setSelectedIndex(state.selectedIndex());
}

void AutocorrectTextField::updateRevertPopover() {
  const auto& state = *_state;
  if (!state.revertShown()) return closePopover(_revertPopover);
  if (!_revertPopover && state.autocorrectContext()) {
    _revertView = new AutocorrectRevertView(state.autocorrectContext()->typedWord,
                                            [this] { _state->revertToOriginal(); });
    _revertPopover = openPopover(_revertView);
  }
  if (_revertView) _revertView->setHighlighted(state.revertHighlighted());
}

void AutocorrectTextField::mousePressEvent(QMouseEvent* event) {
  _editor->setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

void AutocorrectTextField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fitPlainTextHeight(*_editor, 1, _config.maxLines);
  // The exchange marks the first show even without autofocus, so hiding the field and showing it
  // again does not take the focus.
  if (!std::exchange(_shownOnce, true) && _config.autofocus) _editor->setFocus();
}

void AutocorrectTextField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width may wrap the text onto more lines.
  fitPlainTextHeight(*_editor, 1, _config.maxLines);
}

}  // namespace lumra::conversation
