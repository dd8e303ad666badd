#pragma once

#include <QWidget>

#include "platform/window/window_chrome.h"

namespace lumra::app {

// The page of the chats route: the home screen over the signed-in scope, which it starts as it
// opens.
QWidget* buildChatsPage(QWidget* parent, platform::WindowChrome& chrome);

}  // namespace lumra::app
