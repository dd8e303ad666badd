#pragma once

#include <QStringList>
#include <optional>
#include <utility>

#include "core/completer.h"
#include "core/errors.h"
#include "inbox/settings/contacts_access.h"

namespace lumra::inbox::test {

// The address book at the seam: a status the test sets, a user who grants or refuses the
// permission, and every call recorded.
class FakeContactsAccess final : public ContactsAccess {
 public:
  // A copy: a member given to co_return as it is would be moved out of the fake.
  QCoro::Task<QString> authorizationStatus() override { co_return QString(status); }
  QCoro::Task<> requestPermission() override {
    calls << "requestPermission";
    if (_heldPrompt) {
      auto answered = _heldPrompt->wait();
      co_await answered;
    }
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

  // The user takes their time: the next prompts wait until `answerPrompt`.
  void holdPrompt() { _heldPrompt.emplace(); }
  void answerPrompt() {
    if (auto held = std::exchange(_heldPrompt, std::nullopt)) held->complete();
  }

  QString status = "notDetermined";
  bool userGrants = true;
  QStringList calls;

 private:
  std::optional<core::Completer<>> _heldPrompt;
};

}  // namespace lumra::inbox::test
