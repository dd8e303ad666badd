#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "core/net/image_cache.h"
#include "core/observable.h"
#include "core/settings/app_settings_repository.h"

class QLabel;

namespace lumra::core {
class AuthRepository;
class UserRepository;
}  // namespace lumra::core

namespace lumra::core::ui {
class SwitchRow;
}

namespace lumra::inbox {

// The application's version and build number as the platform reports them.
struct PackageInfo {
  QString version;
  QString buildNumber;
};
// Fails when the platform cannot say.
using PackageInfoReader = std::function<PackageInfo()>;

// The app page's state: the settings it shows and the version line ("1.2.0+7"; empty when the
// version could not be read).
class LumraSettingsViewWm {
 public:
  LumraSettingsViewWm(core::AppSettingsRepository& appSettings, PackageInfoReader packageInfo);

  // Reads the version and follows the settings until `dispose`; `changed` runs on every change.
  void init(std::function<void()> changed);
  void dispose() { _settings.cancel(); }

  core::AppSettingsRepository& appSettings() { return _appSettings; }
  const QString& versionText() const { return _versionText; }

 private:
  core::AppSettingsRepository& _appSettings;
  PackageInfoReader _packageInfo;
  QString _versionText;
  core::Subscription _settings;
};

// The app's own settings page: the account box, the spelling and grammar switches, the
// messenger-icon switch and the version line.
class LumraSettingsView final : public QWidget {
 public:
  struct Toggle {
    const char* label;
    bool (core::AppSettingsRepository::*get)() const;
    void (core::AppSettingsRepository::*set)(bool);
  };
  // The switch rows in the order shown.
  static const std::vector<Toggle>& toggles();

  LumraSettingsView(core::AppSettingsRepository& appSettings, core::AuthRepository& auth,
                    core::UserRepository& user, PackageInfoReader packageInfo,
                    core::ImageCache* images = nullptr, QWidget* parent = nullptr);
  ~LumraSettingsView() override;

  const std::vector<core::ui::SwitchRow*>& switchRows() const { return _rows; }
  // The version line; hidden when the version could not be read.
  QLabel* versionLine() const { return _version; }

 private:
  void refresh();

  LumraSettingsViewWm _wm;
  std::vector<core::ui::SwitchRow*> _rows;
  QLabel* _version;
};

}  // namespace lumra::inbox
