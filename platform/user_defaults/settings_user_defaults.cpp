/*
 * Keeps byte values in QSettings; a key that was never set reads as nullopt, which differs from a
 * stored empty value.
 */
#include "platform/user_defaults/settings_user_defaults.h"

namespace lumra::platform {

std::optional<QByteArray> SettingsUserDefaults::data(const QString& key) {
  const auto value = _settings.value(key);
  if (!value.isValid()) return std::nullopt;
  return value.toByteArray();
}

void SettingsUserDefaults::setData(const QString& key, const QByteArray& value) {
  _settings.setValue(key, value);
}

}  // namespace lumra::platform
