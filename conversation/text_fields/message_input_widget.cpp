/*
 * Wraps an autocorrect field so that it follows the user's spelling settings, dims while disabled
 * and hands certain keys on. The constructor builds the field first, since applySettings and
 * setInputEnabled both work on it. From then on a settings change comes back through the listener,
 * and a key press is judged by passesOutwards, which asks caretLines where the caret stands before
 * letting Up or Down go.
 */
#include "conversation/text_fields/message_input_widget.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/settings/app_settings_repository.h"
#include "core/ui/widget_opacity.h"

namespace lumra::conversation {

MessageInputWidget::MessageInputWidget(core::AppSettingsRepository& settings,
                                       SpellCheckService& spellCheck, Config config,
                                       QWidget* parent)
    : QWidget(parent), _settings(settings), _keepArrowKeys(config.keepArrowKeys) {
  _field = new AutocorrectTextField(spellCheck,
                                    {.placeholder = config.placeholder,
                                     .leading = config.leading,
                                     .trailing = config.trailing,
                                     .padding = config.padding,
                                     .maxLines = config.maxLines,
                                     .font = config.font,
                                     .autofocus = config.autofocus},
                                    this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_field);
  _field->setPassesOutwards([this](const QKeyEvent& event) { return passesOutwards(event); });
  // Gives the field its starting switches; the listener added next only covers later changes.
  applySettings();
  _settingsSubscription = settings.addListener([this] { applySettings(); });
  setInputEnabled(config.enabled);
}

// Sets all three switches on each call, so the listener need not know which setting changed.
void MessageInputWidget::applySettings() {
  _field->setSwitches({
      .suggestionsWhileTyping =
          _settings.getBoolValue(core::AppSettingsRepository::kCheckSpellingWhileTyping, true),
      .automaticCorrection =
          _settings.getBoolValue(core::AppSettingsRepository::kCorrectSpellingAutomatically, true),
      .builtInSpellChecking =
          _settings.getBoolValue(core::AppSettingsRepository::kCheckGrammarWithSpelling, true),
  });
}

void MessageInputWidget::setInputEnabled(bool enabled) {
  _enabled = enabled;
  core::ui::setWidgetOpacity(_field, enabled ? 1.0 : kDisabledOpacity);
  // Only the pointer is shut out: a field that holds the focus still takes typing.
  _field->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  _field->editor().viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

// Finds the wrapped line under the caret and compares its range with the whole text. In "ab\ncd"
// with the caret at 4, the block starts at 3 and its line covers 3 to 5: the end equals the
// length, so it is the last line but not the first.
MessageInputWidget::CaretLines MessageInputWidget::caretLines() const {
  const auto& editor = _field->editor();
  const auto text = editor.toPlainText();
  if (text.isEmpty()) return {true, true};
  const int caret = editor.textCursor().anchor();
  const auto block = editor.document()->findBlock(caret);
  const auto* layout = block.layout();
  // Without a laid-out line both flags stay false, which leaves Up and Down with the field.
  if (!block.isValid() || !layout) return {};
  const auto line = layout->lineForTextPosition(caret - block.position());
  if (!line.isValid()) return {};
  const int start = block.position() + line.textStart();
  const int end = start + line.textLength();
  const auto length = text.size();
  return {
      .first = start == 0 && (!text.startsWith(QLatin1Char('\n')) || caret == 0),
      .last = end == length && (!text.endsWith(QLatin1Char('\n')) || caret == length),
  };
}

// True sends the key on, false leaves it to the field. Up goes on only from the first line and
// Down only from the last, and neither does when _keepArrowKeys is set.
bool MessageInputWidget::passesOutwards(const QKeyEvent& event) const {
  // Enter is the chat view's (it sends); Shift+Enter breaks the line.
  const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  if (enter) return !(event.modifiers() & Qt::ShiftModifier);
  const bool up = event.key() == Qt::Key_Up;
  if (!up && event.key() != Qt::Key_Down) return false;
  const auto lines = caretLines();
  if (up ? !lines.first : !lines.last) return false;
  return !_keepArrowKeys;
}

}  // namespace lumra::conversation
