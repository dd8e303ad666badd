/*
 * Defines the logging category that the backend code writes under.
 */
#include "core/backend/backend_log.h"

namespace lumra::core {

Q_LOGGING_CATEGORY(lcBackend, "lumra.core.backend")

}  // namespace lumra::core
