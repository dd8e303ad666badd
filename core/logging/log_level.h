#pragma once

#include <QString>
#include <optional>

namespace lumra::core {

enum class LogLevel { debug, info, warning, error };

// The mark that starts every message line of an entry.
inline QString logLevelMark(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return QStringLiteral("🐛");
    case LogLevel::info:
      return QStringLiteral("💡");
    case LogLevel::warning:
      return QStringLiteral("⚠️");
    case LogLevel::error:
      return QStringLiteral("⛔");
  }
  return {};
}

// The 256-colour terminal code of a level's lines; debug lines stay uncoloured.
inline std::optional<int> logLevelColourCode(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return std::nullopt;
    case LogLevel::info:
      return 12;
    case LogLevel::warning:
      return 208;
    case LogLevel::error:
      return 196;
  }
  return std::nullopt;
}

}  // namespace lumra::core
