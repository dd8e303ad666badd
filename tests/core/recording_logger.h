#pragma once

#include <QString>
#include <algorithm>
#include <vector>

#include "core/logging/app_logger.h"

namespace lumra::testing {

// Keeps every entry a service writes, for tests that check what it logged.
class RecordingLogger final : public core::AppLogger {
 public:
  void log(core::LogEntry entry) override { entries.push_back(std::move(entry)); }

  std::vector<QString> messages(core::LogLevel level) const {
    std::vector<QString> out;
    for (const auto& entry : entries) {
      if (entry.level == level) out.push_back(entry.message);
    }
    return out;
  }

  bool hasLine(const QString& line) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const core::LogEntry& entry) { return entry.message == line; });
  }

  std::vector<core::LogEntry> entries;
};

}  // namespace lumra::testing
