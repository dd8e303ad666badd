#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/net/image_cache.h"
#include "core/auth/auth_repository.h"
#include "core/settings/app_settings_repository.h"
#include "core/user/user_repository.h"
#include "inbox/settings/contacts_access.h"
#include "inbox/settings/login_view_factory.h"
#include "inbox/settings/lumra_settings_view.h"
#include "inbox/settings/settings_wm.h"

class QLabel;
class QVBoxLayout;

namespace lumra::inbox {

class SettingsPageTile;

// What the settings modal reads from the scopes.
struct SettingsServices {
  core::ChatModulesAggregator& aggregator;
  core::AnalyticsRepository& analytics;
  core::AppSettingsRepository& appSettings;
  core::AuthRepository& auth;
  core::UserRepository& user;
  ContactsAccess& contacts;
  PackageInfoReader packageInfo;
  // Fetches the account's photo when it is an address.
  core::ImageCache* images = nullptr;
  LoginViewFactory loginViews;
};

// The settings modal: a card over a darkened backdrop with the page list at the left and the
// selected page at the right. Takes the keyboard focus as it opens; Cmd+. or a click outside
// the card closes it.
class SettingsView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kCardSize{640, 400};

  // `close` takes the modal off the screen; it runs after the current event.
  SettingsView(SettingsServices services, std::function<void()> close, QWidget* parent = nullptr);
  ~SettingsView() override;

  SettingsWm& wm() { return _wm; }
  // The page list's titles, in order.
  QStringList pageTitles() const;
  const QList<SettingsPageTile*>& pageTiles() const { return _tiles; }
  QWidget* pageContent() const { return _content; }
  QWidget* card() const { return _card; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  QWidget* buildPage(const SettingsPage& page);
  void close();

  SettingsServices _services;
  std::function<void()> _close;
  SettingsWm _wm;
  QWidget* _card;
  QVBoxLayout* _list;
  QList<SettingsPageTile*> _tiles;
  QLabel* _title;
  QVBoxLayout* _pageColumn;
  QWidget* _content = nullptr;
  core::Subscription _selected;
  bool _closing = false;
};

}  // namespace lumra::inbox
