/*
 * Turns typed hyphens and straight quotes into their typographic forms as the user types. A filter
 * owned by the field sees key presses first and gives smartPunctuation() the text before the caret
 * and the typed text. When an edit comes back, the filter applies it and consumes the event, or
 * the field would insert the plain character as well.
 */
#include "core/ui/smart_punctuation.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace lumra::core::ui {

namespace {

constexpr QChar kEmDash(0x2014);

// Judges by the last character alone: after "(" or a dash a quote opens, after a letter it closes,
// which also makes the apostrophe in "don't". Opening quotes are in the list so that a quote
// nested directly inside another opens too.
bool opensQuote(const QString& before) {
  if (before.isEmpty()) return true;
  const QChar last = before.back();
  return last.isSpace() || QStringLiteral("([{<\u2014\u2013-\u201C\u2018").contains(last);
}

// Sits on the field before its own key handling, so the smart character replaces the plain one.
class SmartPunctuationFilter final : public QObject {
 public:
  explicit SmartPunctuationFilter(QWidget* field) : QObject(field) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shortcuts pass through. Shift is not tested, since many layouts need it to type a double
    // quote.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (auto* line = qobject_cast<QLineEdit*>(watched)) return apply(*line, key->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) return apply(*plain, key->text());
    return false;
  }

 private:
  static bool apply(QLineEdit& line, const QString& typed) {
    if (line.isReadOnly()) return false;
    if (line.hasSelectedText()) line.del();
    const auto edit = smartPunctuation(line.text().left(line.cursorPosition()), typed);
    if (!edit) return false;
    for (int i = 0; i < edit->removeBefore; ++i) line.backspace();
    line.insert(edit->insert);
    return true;
  }

  static bool apply(QPlainTextEdit& plain, const QString& typed) {
    if (plain.isReadOnly()) return false;
    auto cursor = plain.textCursor();
    // Cursor positions count from the start of the document, so the block's own position is
    // subtracted: caret 105 in a block starting at 100 gives the first 5 characters.
    const auto before = cursor.block().text().left(
        (cursor.hasSelection() ? cursor.selectionStart() : cursor.position()) -
        cursor.block().position());
    const auto edit = smartPunctuation(before, typed);
    if (!edit) return false;
    // One edit block makes the removal and the insertion a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Keeping the anchor selects the characters to replace, and insertText() then overwrites them.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, edit->removeBefore);
    cursor.insertText(edit->insert);
    cursor.endEditBlock();
    plain.setTextCursor(cursor);
    return true;
  }
};

}  // namespace

std::optional<SmartEdit> smartPunctuation(const QString& before, const QString& typed) {
  // "a-" plus a hyphen becomes "a" and an em dash. A third hyphen finds the dash, not a hyphen,
  // before it and stays plain.
  if (typed == QLatin1String("-") && before.endsWith(QLatin1Char('-')))
    return SmartEdit{1, QString(kEmDash)};
  if (typed == QLatin1String("\""))
    return SmartEdit{0, opensQuote(before) ? QStringLiteral("\u201C") : QStringLiteral("\u201D")};
  if (typed == QLatin1String("'"))
    return SmartEdit{0, opensQuote(before) ? QStringLiteral("\u2018") : QStringLiteral("\u2019")};
  return std::nullopt;
}

void enableSmartPunctuation(QWidget* field) {
  field->installEventFilter(new SmartPunctuationFilter(field));
}

}  // namespace lumra::core::ui
