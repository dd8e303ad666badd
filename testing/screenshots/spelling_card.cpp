/*
 * Drives the chat's input with real key events, one letter at a time, and lets each check finish
 * before the next key. The helpers ask `editor` anew at each use instead of keeping a pointer, and
 * derive the autocorrect field from its answer. The last two keys need the card to be there, so
 * they come after the wait for it.
 */
#include "spelling_card.h"

#include <QPlainTextEdit>
#include <QTest>
#include <stdexcept>

#include "conversation/text_fields/autocorrect_text_field.h"
#include "screen_wait.h"

namespace lumra::testing {

namespace {

// Climbs from the editor through its parents to the nearest autocorrect field. Finding none is an
// error in the setup, so it throws at once instead of being waited for.
conversation::AutocorrectTextField& autocorrectFieldOf(QPlainTextEdit& editor) {
  for (QWidget* up = &editor; up; up = up->parentWidget())
    if (auto* field = qobject_cast<conversation::AutocorrectTextField*>(up)) return *field;
  throw std::logic_error("the editor lies in no autocorrect field");
}

}  // namespace

void openSpellingCard(QWidget& window, const std::function<QPlainTextEdit*()>& editor) {
  window.show();
  // A rebuilt chat page also leaves the offscreen window without its activation: each key goes
  // to the editor as a user's would.
  const auto focusEditor = [&] {
    waitFor([&] { return editor() != nullptr; }, "the chat's input");
    if (editor()->hasFocus()) return;
    window.activateWindow();
    waitFor([&] { return QTest::qWaitForWindowActive(&window); }, "the window active");
    editor()->setFocus(Qt::OtherFocusReason);
  };
  const auto field = [&]() -> conversation::AutocorrectTextField* {
    auto* input = editor();
    return input ? &autocorrectFieldOf(*input) : nullptr;
  };
  // With no input at the moment this is false, so the wait carries on through a rebuild.
  const auto settled = [&] { return field() && !field()->state().isProcessing(); };
  // The sentence has to stay within Latin-1, as `toLatin1` turns other characters into 0.
  for (const QChar c : QStringLiteral("Lunch on Friday sounds great, see you at the resturant")) {
    focusEditor();
    QTest::keyClick(window.windowHandle(), c.toLatin1());
    waitFor(settled, "the typing checked");
  }
  waitFor([&] { return field() && field()->suggestionsView() != nullptr; }, "the suggestion card");
  QTest::keyClick(window.windowHandle(), Qt::Key_Up);
  QTest::keyClick(window.windowHandle(), Qt::Key_Right);
}

}  // namespace lumra::testing
