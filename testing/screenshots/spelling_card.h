#pragma once

#include <functional>

class QPlainTextEdit;
class QWidget;

namespace lumra::testing {

// Types a message ending in a misspelt word into a chat's input through `window`, as the user
// does, waits for the suggestion card and picks its second word with the keyboard, leaving the
// card open. `editor` finds the input as it is now: the chat page may be built again while the
// scene's modules still sync, and the input with it.
void openSpellingCard(QWidget& window, const std::function<QPlainTextEdit*()>& editor);

}  // namespace lumra::testing
