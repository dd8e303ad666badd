#pragma once

#include <QSettings>

#include "platform/user_defaults/user_defaults.h"

namespace lumra::platform {

// The user defaults over QSettings: the app's own preferences, or an ini file when one is named.
class SettingsUserDefaults final : public UserDefaults {
 public:
  SettingsUserDefaults() = default;
  explicit SettingsUserDefaults(const QString& iniFile) : _settings(iniFile, QSettings::IniFormat) {}

  std::optional<QByteArray> data(const QString& key) override;
  void setData(const QString& key, const QByteArray& value) override;
  void synchronize() override { _settings.sync(); }

 private:
  QSettings _settings;
};

}  // namespace lumra::platform
