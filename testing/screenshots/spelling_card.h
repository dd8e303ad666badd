#pragma once

class QPlainTextEdit;
class QWidget;

namespace lumra::testing {

// Types a message ending in a misspelt word into a chat's input through `window`, as the user
// does, waits for the suggestion card and picks its second word with the keyboard, leaving the
// card open.
void openSpellingCard(QWidget& window, QPlainTextEdit& editor);

}  // namespace lumra::testing
