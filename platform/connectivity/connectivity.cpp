/*
 * Defines the interface's destructor out of line; it does no cleanup of its own.
 */
#include "platform/connectivity/connectivity.h"

namespace lumra::platform {

Connectivity::~Connectivity() = default;

}  // namespace lumra::platform
