#pragma once

#include <QString>

#include "core/chat_model/enums.h"

namespace lumra::inbox {

// The messenger's name as the user reads it.
QString messengerName(core::MessengerId messenger);

}  // namespace lumra::inbox
