#pragma once

#include <string>

namespace lumra::telegram {

// Names the calling thread for debuggers, crash reports and the process's task list. The
// system keeps at most 15 characters.
void setCurrentThreadName(const std::string& name);

}  // namespace lumra::telegram
