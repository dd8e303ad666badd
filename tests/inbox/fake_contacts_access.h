#pragma once

#include <QStringList>

#include "core/errors.h"
#include "inbox/settings/contacts_access.h"

namespace lumra::inbox::test {

// The address book at the seam: a status the test sets, a user who grants or refuses the
// permission, and every call recorded.
class FakeContactsAccess final : public ContactsAccess {
 public:
  QCoro::Task<QString> authorizationStatus() override { co_return status; }
  QCoro::Task<> requestPermission() override {
    calls << "requestPermission";
    if (status == "notDetermined") status = userGrants ? kAuthorized : "denied";
    co_return;
  }
  QCoro::Task<> fetchDeviceContacts(bool directToSettings) override {
    calls << (directToSettings ? "fetchDeviceContacts directToSettings" : "fetchDeviceContacts");
    co_await requestPermission();
    if (status != kAuthorized) throw core::Error("No permission to access contacts");
  }
  QCoro::Task<> fetchParticipants() override {
    calls << "fetchParticipants";
    co_return;
  }

  QString status = "notDetermined";
  bool userGrants = true;
  QStringList calls;
};

}  // namespace lumra::inbox::test
