#pragma once

#include <QCoroTask>
#include <QString>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/observable.h"
#include "telegram/engine/l.h"

namespace lumra::core::db {
class Database;
}

namespace lumra::telegram {

// One entry of the settings table: its key, its default and whether it may hold nothing.
struct Setting {
  std::string key;
  nlohmann::json defaultValue;
  bool nullable = false;
};

// Version 1 of the settings table, the current one.
struct V1Settings {
  static const Setting textScale, uiScale, colorSchemeId, currentSetupStep, isRoundScreen,
      enableNotifications, runInBackground, lastDatabaseId, doNotCleanupMessages,
      useInfiniteCacheExtent, disableMicroAvatars, disableProfileAvatars, stickersCountInRow;
};

// The engine's own versioned key-value store, kept in the box "TolvaineSettings" at
// "settings.db" in the application-support folder; one per process. Reads come from memory;
// writes reach the file later, in the order they were made, and the listeners hear of each
// after it was written. GUI thread only.
class Settings : public core::ChangeNotifier {
 public:
  static constexpr int kVersion = 1;

  // The first call opens the box and checks its version; later calls return that store. A
  // newer stored version throws SettingsException and leaves no store.
  static QCoro::Task<Settings*> start(QString supportFolder);
  // The started store; throws SettingsException "Not ready yet" before `start`.
  static Settings& instance();
  // Finishes the queued writes and closes the box; `start` opens it again.
  static QCoro::Task<> shutdown();

  ~Settings() override;

  // The stored value, or the default; a value that is empty or of another type is never
  // returned: the default is, with a warning. Empty only for a nullable setting's default.
  template <typename T>
  std::optional<T> get(const Setting& setting) const;
  // Throws SettingsException at once when `value` is empty and the setting may not be.
  void put(const Setting& setting, nlohmann::json value);

 private:
  Settings() = default;
  static QCoro::Task<> write(std::shared_ptr<core::db::Database> box, std::string key,
                             std::string value);

  std::shared_ptr<core::db::Database> _box;
  std::map<std::string, nlohmann::json> _values;
};

template <typename T>
std::optional<T> Settings::get(const Setting& setting) const {
  static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, std::string>);
  const auto found = _values.find(setting.key);
  const nlohmann::json& value = found != _values.end() ? found->second : setting.defaultValue;
  const char* type = "String";
  bool fits = value.is_string();
  if constexpr (std::is_same_v<T, bool>) {
    type = "bool";
    fits = value.is_boolean();
  } else if constexpr (std::is_integral_v<T>) {
    type = "int";
    fits = value.is_number_integer();
  } else if constexpr (std::is_floating_point_v<T>) {
    type = "double";
    fits = value.is_number();
  }
  if (fits) return value.get<T>();
  L::w(QString("Settings %1 is not a %2. Returning default value")
           .arg(QString::fromStdString(setting.key), type));
  if (setting.defaultValue.is_null()) return std::nullopt;
  return setting.defaultValue.get<T>();
}

}  // namespace lumra::telegram
