#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumra::platform {

// The app's small persistent values, written by the plug-in as well as the app.
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  virtual std::optional<QByteArray> data(const QString& key) = 0;
  virtual void setData(const QString& key, const QByteArray& value) = 0;
  // Writes what was set to disk now.
  virtual void synchronize() = 0;
};

}  // namespace lumra::platform
