/*
 * Exercises the quick setup screen: the iMessage permission cards, the headers that show which
 * messenger is ready, the button that ends the setup, and the fit in its window. The main fixture
 * opens the screen over fake modules and fake contacts; a test sets their answers, clicks, and
 * lets the event loop deliver the outcome. Header indexes follow the order of the modules: 0 is
 * iMessage, 1 WhatsApp, 2 Telegram. The last fixture drives the model of the iMessage step without
 * a screen, over the address book.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include "address_book_fixture.h"
#include "core/chat_module/imessage_setup.h"
#include "core/errors.h"
#include "core/ui/qr_code_view.h"
#include "fake_contacts_access.h"
#include "inbox/quick_setup/imessage_quick_setup_view.h"
#include "inbox/quick_setup/permission_card.h"
#include "inbox/quick_setup/quick_setup_view.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::inbox::test {
namespace {

using lumra::testing::pumpEvents;
using lumra::testing::waitUntil;
using core::MessengerId;

// The iMessage module at the setup's seam: what the folder and the automation answer, and
// how often it was released.
class FakeIMessageModule final : public lumra::testing::FakeChatModule, public core::IMessageSetup {
 public:
  FakeIMessageModule() : FakeChatModule(MessengerId::imessage) {}

  QCoro::Task<bool> hasMessagesDbPathAccess() override { co_return earlierGrant; }
  // An earlier grant answers before the count, so `panels` holds only the times the user was
  // really asked.
  QCoro::Task<bool> requestMessagesDbPathAccess() override {
    if (earlierGrant) co_return true;
    ++panels;
    co_return panelGrants;
  }
  // Two ways to fail: a script that cannot start throws, one that runs without permission answers
  // false.
  QCoro::Task<bool> hasAccessibilityPermission() override {
    if (!runnerStarts) throw core::Error("osascript cannot be started");
    co_return automationAllowed;
  }
  void markModuleAsReadyToInit() override { ++released; }

  bool earlierGrant = false;
  bool panelGrants = true;
  bool automationAllowed = true;
  bool runnerStarts = true;
  int panels = 0;
  int released = 0;
};

// The values index the step's `cards()`, so their order must match the order of the cards there.
enum Card { contactsCard, messagesCard, automationCard };

class QuickSetupTest : public ::testing::Test {
 protected:
  QuickSetupTest() {
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    // The raw pointers are taken before the modules move into the aggregator, which owns them from
    // then on; they are valid as long as it lives.
    auto imessageModule = std::make_unique<FakeIMessageModule>();
    imessage = imessageModule.get();
    modules.push_back(std::move(imessageModule));
    for (const auto messenger : {MessengerId::whatsapp, MessengerId::telegram}) {
      auto module = std::make_unique<lumra::testing::FakeChatModule>(messenger);
      (messenger == MessengerId::whatsapp ? whatsapp : telegram) = module.get();
      modules.push_back(std::move(module));
    }
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
  }
  // The view refers to the aggregator and goes first. In a test that has closed the screen the
  // view is already null and the reset does nothing.
  ~QuickSetupTest() override {
    view.reset();
    aggregator->dispose();
  }

  // The reference is good only until the screen closes, because the callback destroys the view.
  QuickSetupView& open() {
    view = std::make_unique<QuickSetupView>(
        QuickSetupServices{analytics, onboarding, *aggregator, contacts}, [this] {
          // Counted before the reset, which destroys the view this lambda was handed to and may
          // take its captures along.
          ++closed;
          // As the route does: closing destroys the screen.
          view.reset();
        });
    view->resize(1000, 800);
    view->show();
    return *view;
  }
  PermissionCard& card(Card which) { return *view->imessageStep()->cards()[which]; }
  bool headerReady(int index) { return view->headers()[index]->ready(); }
  // Throws instead of returning null, so a missing button ends the test with a message and not
  // with a null dereference.
  QAbstractButton* startButton() {
    for (auto* button : view->findChildren<QAbstractButton*>())
      if (button->text() == "Start using Lumra") return button;
    throw std::logic_error("no start button");
  }

  lumra::testing::TempDir dir;
  QSettings preferences{dir.file("preferences.ini"), QSettings::IniFormat};
  core::OnboardingRepository onboarding{preferences};
  lumra::testing::SilentLogger logger;
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics{logger, network, QUrl()};
  FakeContactsAccess contacts;
  FakeIMessageModule* imessage = nullptr;
  lumra::testing::FakeChatModule* whatsapp = nullptr;
  lumra::testing::FakeChatModule* telegram = nullptr;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  std::unique_ptr<QuickSetupView> view;
  int closed = 0;
};

TEST_F(QuickSetupTest, OnlyTheMessagesFolderChecksIMessageAndReleasesTheWaitingModule) {
  // The folder is not granted and the contacts are undecided, so opening alone must neither check
  // a header nor release the module.
  open();
  lumra::testing::pumpEvents();
  EXPECT_FALSE(headerReady(0));
  EXPECT_EQ(imessage->released, 0);

  card(messagesCard).click();
  waitUntil([&] { return headerReady(0); });
  EXPECT_EQ(imessage->panels, 1);
  EXPECT_EQ(imessage->released, 1);
  EXPECT_TRUE(card(messagesCard).granted());
  // Granted permissions cannot be asked for again.
  EXPECT_FALSE(card(messagesCard).isEnabled());
  EXPECT_FALSE(card(contactsCard).granted());
  EXPECT_FALSE(card(automationCard).granted());
  EXPECT_FALSE(headerReady(1));
  EXPECT_FALSE(headerReady(2));
}

TEST_F(QuickSetupTest, AnEarlierFolderGrantChecksItsCardAtOnceWithoutAPanel) {
  imessage->earlierGrant = true;
  contacts.status = ContactsAccess::kAuthorized;
  open();
  waitUntil([&] { return headerReady(0) && card(contactsCard).granted(); });
  EXPECT_TRUE(card(messagesCard).granted());
  EXPECT_EQ(imessage->panels, 0);
  // Only a lower bound: how many times an opening releases the module is left open.
  EXPECT_GE(imessage->released, 1);
  // The automation is never checked on opening.
  EXPECT_FALSE(card(automationCard).granted());
}

TEST_F(QuickSetupTest, ARefusedFolderLeavesTheModuleWaitingAndTheCardOpen) {
  imessage->panelGrants = false;
  open();
  card(messagesCard).click();
  waitUntil([&] { return imessage->panels == 1; });
  // The panel is counted before its answer gets back to the view. Running the loop once more gives
  // a wrong reaction to the refusal time to show, as the checks below expect no change.
  lumra::testing::pumpEvents();
  EXPECT_FALSE(card(messagesCard).granted());
  EXPECT_TRUE(card(messagesCard).isEnabled());
  EXPECT_FALSE(headerReady(0));
  EXPECT_EQ(imessage->released, 0);
}

// Three clicks meet three answers: the script cannot start, it runs and is refused, it runs and is
// allowed. After the first two the card must still be enabled, or the next click would do nothing.
TEST_F(QuickSetupTest, TheAutomationCardFollowsTheScriptAndKeepsItsStateWhenItCannotRun) {
  open();
  imessage->runnerStarts = false;
  card(automationCard).click();
  lumra::testing::pumpEvents();
  EXPECT_FALSE(card(automationCard).granted());

  imessage->runnerStarts = true;
  imessage->automationAllowed = false;
  card(automationCard).click();
  lumra::testing::pumpEvents();
  EXPECT_FALSE(card(automationCard).granted());

  imessage->automationAllowed = true;
  card(automationCard).click();
  waitUntil([&] { return card(automationCard).granted(); });
  // The automation alone does not make iMessage ready.
  EXPECT_FALSE(headerReady(0));
}

TEST_F(QuickSetupTest, TheContactsCardImportsOnGrantAndStaysOpenOnRefusal) {
  contacts.userGrants = false;
  open();
  card(contactsCard).click();
  // Even a refusal leads to a second call: after the card's own request comes the fetch, which
  // throws in the fake while the status is "denied".
  waitUntil([&] { return contacts.calls.size() >= 2; });
  lumra::testing::pumpEvents();
  EXPECT_FALSE(card(contactsCard).granted());
  EXPECT_TRUE(card(contactsCard).isEnabled());

  // The refusal left "denied", from which the fake's user is not asked again. Clearing the calls
  // lets the list below be compared whole.
  contacts.status = "notDetermined";
  contacts.userGrants = true;
  contacts.calls.clear();
  card(contactsCard).click();
  waitUntil([&] { return card(contactsCard).granted(); });
  // The second "requestPermission" comes from inside the fake's `fetchDeviceContacts`; the status
  // is authorised by then and it changes nothing. "fetchParticipants" stands last because the
  // reload has to see the imported contacts.
  EXPECT_EQ(contacts.calls, (QStringList{"requestPermission", "fetchDeviceContacts directToSettings",
                                         "requestPermission", "fetchParticipants"}));
}

TEST_F(QuickSetupTest, ClosingTheScreenDuringTheContactsPromptStillImports) {
  contacts.holdPrompt();
  // At a height of 1400 nothing scrolls, as the test of the short window confirms, so the card and
  // the start button are both within the window for the mouse.
  open().resize(1000, 1400);
  QTest::mouseClick(&card(contactsCard), Qt::LeftButton);
  waitUntil([&] { return contacts.calls.contains("requestPermission"); });
  QTest::mouseClick(startButton(), Qt::LeftButton);
  // The request is still suspended in the held prompt when its screen is destroyed; what runs
  // after the answer has to manage without the view.
  waitUntil([&] { return !view; });

  // The held prompt is taken out before it completes, so the second request, made within the
  // fetch, does not wait again.
  contacts.answerPrompt();
  waitUntil([&] { return contacts.calls.contains("fetchParticipants"); });
  EXPECT_EQ(contacts.status, ContactsAccess::kAuthorized);
  // Contacts alone do not release the iMessage module; that takes the folder.
  EXPECT_EQ(imessage->released, 0);
}

TEST_F(QuickSetupTest, StartUsingLumraWithNothingGrantedCompletesTheStepAndCloses) {
  open();
  ASSERT_FALSE(onboarding.isCompleted(core::OnboardingStep::quickSetup));
  // The step must be recorded within the click itself, as the next line checks it without running
  // the loop. The closing may follow later and is waited for.
  startButton()->click();
  EXPECT_TRUE(onboarding.isCompleted(core::OnboardingStep::quickSetup));
  waitUntil([&] { return closed == 1; });
  EXPECT_TRUE(QSettings(dir.file("preferences.ini"), QSettings::IniFormat)
                  .value(core::OnboardingRepository::keyOf(core::OnboardingStep::quickSetup))
                  .toBool());
}

TEST_F(QuickSetupTest, AWindowTooShortForTheScreenScrollsIt) {
  open();
  auto* scroll = view->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  for (const auto& [height, scrolls] : {std::pair{1400, false}, {400, true}}) {
    view->resize(1000, height);
    // The scroll bar gets its range from the layout, which follows the resize on the event loop. A
    // maximum above 0 means the content is taller than the viewport.
    pumpEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, scrolls) << height;
  }
}

// The WhatsApp entry opened beside the iMessage one in a window of the screen's height: its
// QR code (298 px on a 12 px white margin, as the WhatsApp view draws it) shows whole.
TEST_F(QuickSetupTest, TheWhatsappQrCodeShowsWholeInAWindowOfTheScreensHeight) {
  core::ui::QrCodeView* qr = nullptr;
  view = std::make_unique<QuickSetupView>(
      QuickSetupServices{analytics, onboarding, *aggregator, contacts,
                         [&](MessengerId messengerId, bool, QWidget* parent) -> QWidget* {
                           // Null means no view for this messenger, so `qr` is set only when the
                           // WhatsApp entry is built.
                           if (messengerId != MessengerId::whatsapp) return nullptr;
                           return qr = new core::ui::QrCodeView("2@pairing", 298, 12, parent);
                         }},
      [] {});
  view->resize(1400, 900);
  view->show();
  view->headers().at(1)->setChecked(true);
  pumpEvents();
  ASSERT_TRUE(qr && qr->isVisible());
  auto* viewport = view->findChild<QScrollArea*>()->viewport();
  // Mapped into the viewport's coordinates, so the containment check fails if even one edge of the
  // code would need scrolling.
  const QRect shown(qr->mapTo(viewport, QPoint(0, 0)), qr->size());
  EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << "+" << shown.height() << " in "
                                                << viewport->height();
}

TEST_F(QuickSetupTest, AMessengerThatTurnsReadyChecksItsHeaderForTheLifeOfTheScreen) {
  // Set before opening: the screen must also pick up a status reached earlier, not just later
  // changes.
  whatsapp->status().set(core::ChatModuleStatus::ready);
  open();
  EXPECT_TRUE(headerReady(1));
  EXPECT_FALSE(headerReady(2));

  telegram->status().set(core::ChatModuleStatus::initing);
  EXPECT_FALSE(headerReady(2));
  telegram->status().set(core::ChatModuleStatus::ready);
  EXPECT_TRUE(headerReady(2));
  // Once checked, a header stays so: Telegram goes from ready to unauthorized and its header still
  // reads ready. The checks directly follow `set`, so a change has to arrive without the event
  // loop.
  telegram->status().set(core::ChatModuleStatus::unauthorized);
  EXPECT_TRUE(headerReady(2));
}

class QuickSetupOverTheAddressBookTest : public ::testing::Test, public AddressBookFixture {
 protected:
  ~QuickSetupOverTheAddressBookTest() override { aggregator.dispose(); }

  // An empty list of modules: asking for the contacts needs no messenger.
  core::ChatModulesAggregator aggregator{{}};
};

TEST_F(QuickSetupOverTheAddressBookTest, TheContactsCardImportsAndReloadsOnlyWhatTheUserGrants) {
  ImessageQuickSetupViewWm step(aggregator, access, {});
  // Awaited to its end, so the checks need no waiting. The address book refuses at this point,
  // which is what opens the privacy pane.
  lumra::testing::await(step.requestContactsPermission());
  EXPECT_FALSE(step.contactsGranted().value());
  EXPECT_EQ(urlOpener.openedUrls(), privacyPane());
  EXPECT_FALSE(imported());
  // Until an import Anna goes by her number; "Anna Lee" after the grant proves that the names were
  // reloaded too.
  EXPECT_EQ(annasName(), "+1 555 0100");

  // Undecided: the user is asked and grants.
  addressBook.setPermission(Permission::notDetermined);
  lumra::testing::await(step.requestContactsPermission());
  EXPECT_TRUE(step.contactsGranted().value());
  EXPECT_TRUE(imported());
  EXPECT_EQ(annasName(), "Anna Lee");
  EXPECT_EQ(lumra::testing::await(access.authorizationStatus()), ContactsAccess::kAuthorized);
}

}  // namespace
}  // namespace lumra::inbox::test
