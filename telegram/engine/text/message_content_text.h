#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

struct StringDuration {
  // 65 → "01:05", 3605 → "01:00:05", 7 → "7 seconds".
  static QString durationFromSeconds(qint64 seconds);
};

// "first last", or `first` alone when `last` is empty.
QString squashName(const QString& first, const QString& last);

struct AudioName {
  // Title, else performer, else file name, else the "Audio" label.
  static QString displayTitle(const nlohmann::json& audio);
};

struct DisplayUserName {
  static QString displayName(const nlohmann::json& user);
};

struct StringMessageContent {
  // The one-line text of a TDLib messageContent; nothing for a kind it does not know. Needs
  // the engine's texts loaded.
  static std::optional<QString> plainTextSync(const nlohmann::json& content);
};

}  // namespace lumra::telegram
