#pragma once

#include <QWidget>
#include <functional>

#include "core/chat_model/enums.h"

namespace lumra::inbox {

// Builds a messenger's own sign-in view: with its "Logout" button in the settings (true), without
// in the quick setup (false). Null when the messenger has none; app/ fills it, so that inbox/
// never links a messenger library.
using LoginViewFactory =
    std::function<QWidget*(core::MessengerId messengerId, bool showLogoutButton, QWidget* parent)>;

}  // namespace lumra::inbox
