#pragma once

#include <QLoggingCategory>

namespace lumra::core {

// The backend client's requests and answers, and the session around them.
Q_DECLARE_LOGGING_CATEGORY(lcBackend)

}  // namespace lumra::core
