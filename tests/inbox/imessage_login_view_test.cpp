/*
 * Drives the iMessage login view through its widgets and through the calls it makes on its
 * contacts access, first over a scripted fake and then over the access of the address book
 * fixture. Three helpers read the screen for the tests: the texts in the view, the request button
 * and the toasts. The view learns the permission asynchronously, so a test waits for loading to
 * end or for the button to appear before it checks anything.
 */
#include "inbox/settings/imessage_login_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include "address_book_fixture.h"
#include "core/ui/toast.h"
#include "fake_contacts_access.h"
#include "support/test_support.h"

namespace lumra::inbox::test {
namespace {

using lumra::testing::waitUntil;

// Goes through all descendants, hidden ones included, labels before buttons; empty texts are left
// out.
QStringList texts(QWidget& view) {
  QStringList found;
  for (auto* label : view.findChildren<QLabel*>())
    if (!label->text().isEmpty()) found << label->text();
  for (auto* button : view.findChildren<QAbstractButton*>())
    if (!button->text().isEmpty()) found << button->text();
  return found;
}

// Null while the button is absent or hidden, so a test can wait on it. `isHidden` stays false for
// a button whose window was never shown; with `isVisible`, the null check on the unshown view of
// the first test would pass whatever the view had done.
QAbstractButton* requestButton(QWidget& view) {
  for (auto* button : view.findChildren<QAbstractButton*>())
    if (button->text() == "Request Contacts Permission" && !button->isHidden()) return button;
  return nullptr;
}

bool toastShown(const QString& title) {
  for (auto* widget : QApplication::allWidgets())
    if (auto* toast = dynamic_cast<core::ui::Toast*>(widget))
      for (auto* label : toast->findChildren<QLabel*>())
        if (label->text() == title) return true;
  return false;
}

TEST(IMessageLoginViewTest, AGrantedAddressBookShowsPermissionGranted) {
  FakeContactsAccess contacts;
  contacts.status = ContactsAccess::kAuthorized;
  IMessageLoginView view(contacts);
  waitUntil([&] { return !view.loading(); });
  EXPECT_TRUE(view.granted());
  EXPECT_TRUE(texts(view).contains("Permission granted"));
  EXPECT_EQ(requestButton(view), nullptr);
}

// With the status at "denied" the fake asks nobody: `fetchDeviceContacts` throws, and that error
// has to end as a toast with the button still there.
TEST(IMessageLoginViewTest, ARefusalShowsTheFailureAndKeepsTheButtonAGrantImports) {
  QWidget window;
  window.resize(600, 400);
  FakeContactsAccess contacts;
  contacts.status = "denied";
  auto* view = new IMessageLoginView(contacts, &window);
  window.show();
  waitUntil([&] { return requestButton(*view) != nullptr; });
  EXPECT_FALSE(view->granted());

  requestButton(*view)->click();
  waitUntil([&] { return !view->loading(); });
  EXPECT_TRUE(contacts.calls.contains("fetchDeviceContacts directToSettings"));
  EXPECT_TRUE(toastShown(IMessageLoginView::kFailureToast));
  EXPECT_FALSE(view->granted());
  waitUntil([&] { return requestButton(*view) != nullptr; });

  // Granted in the system settings meanwhile: the same button now imports.
  contacts.status = "notDetermined";
  // The fake's user decides only from "notDetermined" and grants by default, so this click makes
  // the status `kAuthorized` and the fetch returns. Left at "denied", it would fail like the first
  // one.
  requestButton(*view)->click();
  waitUntil([&] { return view->granted(); });
  EXPECT_TRUE(contacts.calls.endsWith("fetchParticipants"));
  waitUntil([&] { return texts(*view).contains("Permission granted"); });
}

class IMessageLoginViewOverTheAddressBookTest : public ::testing::Test,
                                               public AddressBookFixture {};

TEST_F(IMessageLoginViewOverTheAddressBookTest, OnlyAnAuthorizedAddressBookShowsGranted) {
  // `notDetermined` has to come last: the check after the loop compares with the permission this
  // case leaves behind, which a prompt would have settled one way or the other.
  const std::pair<Permission, bool> cases[] = {
      {Permission::granted, true}, {Permission::denied, false}, {Permission::notDetermined, false}};
  for (const auto& [permission, granted] : cases) {
    addressBook.setPermission(permission);
    IMessageLoginView view(access);
    waitUntil([&] { return !view.loading(); });
    EXPECT_EQ(view.granted(), granted) << static_cast<int>(permission);
  }
  // Reading the status asks nothing of the user.
  EXPECT_EQ(addressBook.permission(), Permission::notDetermined);
}

TEST_F(IMessageLoginViewOverTheAddressBookTest, ARefusalOpensThePrivacyPaneAGrantImportsAndReloads) {
  QWidget window;
  window.resize(600, 400);
  auto* view = new IMessageLoginView(access, &window);
  window.show();
  waitUntil([&] { return requestButton(*view) != nullptr; });

  requestButton(*view)->click();
  waitUntil([&] { return !view->loading(); });
  EXPECT_EQ(urlOpener.openedUrls(), privacyPane());
  EXPECT_TRUE(toastShown(IMessageLoginView::kFailureToast));
  EXPECT_FALSE(view->granted());
  EXPECT_FALSE(imported());

  // Granted in the system settings meanwhile.
  addressBook.setPermission(Permission::granted);
  // The helper returns null until the button is back, and the click below dereferences its result.
  waitUntil([&] { return requestButton(*view) != nullptr; });
  requestButton(*view)->click();
  waitUntil([&] { return view->granted(); });
  EXPECT_TRUE(imported());
  EXPECT_EQ(annasName(), "Anna Lee");
  // The same value as after the refusal: the import that succeeds adds no visit to the privacy
  // pane.
  EXPECT_EQ(urlOpener.openedUrls(), privacyPane());
}

}  // namespace
}  // namespace lumra::inbox::test
