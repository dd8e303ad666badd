/*
 * Records scripts instead of running them; while unavailable, a run fails before its script is
 * recorded.
 */
#include "platform/messages_automation/recording_messages_automation.h"

#include <stdexcept>

namespace lumra::platform {

QCoro::Task<int> RecordingMessagesAutomation::runScript(QString script) {
  if (unavailable) throw std::runtime_error("The script runner cannot be started");
  _scripts << script;
  co_return exitCode;
}

}  // namespace lumra::platform
