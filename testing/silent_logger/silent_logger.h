#pragma once

#include "core/logging/app_logger.h"

namespace lumra::testing {

// For scenes and tests that never look at what was logged.
class SilentLogger final : public core::AppLogger {
 public:
  void log(core::LogEntry) override {}
};

}  // namespace lumra::testing
