#pragma once

#include <QSettings>

#include "inbox/settings/contacts_access.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::app {

// The address book until the people directory brings its own: the permission is kept in the
// preferences (granted when the user is asked), and a refused import opens the Contacts
// privacy pane. There are no contacts to import yet.
class StandInContactsAccess final : public inbox::ContactsAccess {
 public:
  static constexpr char kPermissionKey[] = "stand_in_contacts_permission";
  static constexpr char kPrivacyPane[] =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Contacts";

  StandInContactsAccess(QSettings& preferences, platform::UrlOpener& urlOpener)
      : _preferences(preferences), _urlOpener(urlOpener) {}

  QCoro::Task<QString> authorizationStatus() override;
  QCoro::Task<> requestPermission() override;
  QCoro::Task<> fetchDeviceContacts(bool directToSettings) override;
  QCoro::Task<> fetchParticipants() override { co_return; }

 private:
  QSettings& _preferences;
  platform::UrlOpener& _urlOpener;
};

}  // namespace lumra::app
