#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

struct StringDuration {
  // 65 → "01:05", 3605 → "01:00:05", 7 → "7 seconds".
  static QString durationFromSeconds(qint64 seconds);
};

struct AudioName {
  // Title, else performer, else file name, else the "Audio" label.
  static QString displayTitle(const nlohmann::json& audio);
};

// "first last", or the first name alone when the last is empty.
QString squashName(const QString& first, const QString& last);

struct DisplayUserName {
  // The squashed name of a TDLib user or contact.
  static QString displayName(const nlohmann::json& person);
};

struct StringMessageContent {
  // The one-line text of a TDLib messageContent; nothing for a kind it does not know. Needs
  // the engine's texts loaded.
  static std::optional<QString> plainTextSync(const nlohmann::json& content);
};

}  // namespace lumra::telegram
