/*
 * Exercises the two profile panels of a participant, one with name, location and picture, the
 * other with contact buttons and bio, and the functions that build phone and email links. Most
 * tests build a view over `services`, write into a field, send it a focus-out event and compare
 * the recorded saves with the expected text. A save passes through a recording repository, which
 * notes it, may hold it at a gate, and then hands it to the fake directory. The record in that
 * directory is what the views compare a field with, so tests put it back before they expect a
 * change to count.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include "conversation/panel/participant/contact_urls.h"
#include "conversation/panel/participant/participant_primary_info_view.h"
#include "conversation/panel/participant/participant_secondary_info_sliver_view.h"
#include "conversation_fixture.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/ui/alert_dialog.h"
#include "core/utils/utils.h"
#include "features/people_fixture.h"

namespace lumra::conversation {
namespace {

using namespace std::chrono_literals;
using core::MessengerId;
using testing::await;
using testing::waitUntil;

// The picture test spells this id out in its file names, "5_1" and the pattern starting "5_", so
// those change together with it.
constexpr qint64 kProfilePerson = 5;
// The stored form of the number. Views show it formatted, while saves, dialogs and links are
// expected to carry this one.
const QString kNumber = QStringLiteral("+79161234567");

// The fake directory, with every save it is asked for written down.
class RecordingPeople final : public features::ParticipantsRepository {
 public:
  // Keeps only a reference, so the fake directory must outlive this object.
  explicit RecordingPeople(testing::FakeParticipants& people) : _people(people) {}
  ParticipantsNotifier& participants() override { return _people.participants(); }
  QCoro::Task<> fetchParticipants() override { return _people.fetchParticipants(); }
  QCoro::Task<core::ParticipantEntity> fetchParticipantByMessengerParticipant(
      core::UnifiedObjectId account, QString name, QStringList phones,
      QStringList emails) override {
    return _people.fetchParticipantByMessengerParticipant(account, name, phones, emails);
  }
  QCoro::Task<std::optional<core::ParticipantEntity>> getSavedParticipant(
      core::UnifiedObjectId account) override {
    return _people.getSavedParticipant(account);
  }
  std::optional<qint64> getParticipantIdByMessengerParticipantId(
      const core::UnifiedObjectId& account) const override {
    return _people.getParticipantIdByMessengerParticipantId(account);
  }
  // The entry is written before the gate, so a test sees the request while the save is still held.
  // An absent photo or location is written as "-": name "Anna B", no photo and location "Paris"
  // give "Anna B|-|Paris".
  QCoro::Task<> updateParticipantPrimaryInfo(qint64 id, QString name, std::optional<QString> photo,
                                             features::PrimaryInfoOptions options) override {
    saves << QStringLiteral("%1|%2|%3")
                 .arg(name, photo.value_or("-"), options.location.value_or("-"));
    // A save failed at the gate throws here, so it stays in `saves` but does not reach the fake
    // directory, whose record keeps its old values.
    co_await passGate();
    auto store = _people.updateParticipantPrimaryInfo(id, name, photo, options);
    co_await std::move(store);
  }
  QCoro::Task<> updateParticipantSecondaryInfo(qint64 id, QString bio) override {
    saves << "bio|" + bio;
    co_await passGate();
    auto store = _people.updateParticipantSecondaryInfo(id, bio);
    co_await std::move(store);
  }

  QStringList saves;
  // While set, saves wait here until the test lets them through or fails them.
  std::optional<core::Completer<void>> gate;
  // Counts the saves that waited at the gate and left it, by success or failure. Saves made while
  // no gate is set are not counted.
  int endedAtGate = 0;

 private:
  // Returns at once without a gate. Otherwise it takes its wait from the gate first and does not
  // read `gate` after that, so a test can complete the gate and then reset it.
  QCoro::Task<> passGate() {
    if (!gate) co_return;
    auto arrival = gate->wait();
    // The guard runs both on a normal return and when the wait throws, so a failed save is counted
    // too. It counts before the caller goes on to store, so the count tells that the gate was
    // left, not that the value was stored.
    const auto ended = qScopeGuard([this] { ++endedAtGate; });
    co_await arrival;
  }

  testing::FakeParticipants& _people;
};

class ParticipantProfileTest : public ::testing::Test {
 protected:
  // Sets up one person with an account "u5" in three messengers, one phone and one email, which
  // makes five contact buttons in a panel without a messenger of its own. Each account is also
  // mapped to a personal dialog "chat5", whether or not that dialog is in a chat list.
  ParticipantProfileTest() {
    person.id = kProfilePerson;
    person.displayName = "Anna";
    person.location = "Paris";
    person.phones = {kNumber};
    person.emails = {"ann@example.com"};
    for (auto* module : {fixture.telegram, fixture.whatsapp, fixture.imessage}) {
      person.messengerParticipantIds.push_back(module->id("u5"));
      module->participants()->personalDialogByAccount.insert_or_assign(module->id("u5").value(),
                                                                       module->id("chat5"));
    }
    setPerson(person);
  }
  // Writes straight to the notifier of the fake directory, so nothing is added to `people.saves`.
  void setPerson(const core::ParticipantEntity& value) {
    fixture.participants.notifier.addById(value.id, value);
  }
  // Delivers the focus-out event directly and synchronously, so the field needs neither a shown
  // window nor real focus.
  static void leave(QWidget& field) {
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&field, &out);
  }
  // Gives an empty list while the view has no contact section, which lets tests poll it until the
  // buttons are there.
  static QStringList labels(ParticipantSecondaryInfoSliverView& view) {
    QStringList texts;
    if (auto* section = view.contactSection())
      for (auto* button : section->buttons()) texts << button->text();
    return texts;
  }
  // Closed dialogs may still be children of the window, so hidden ones are skipped. The result is
  // null when no dialog is visible.
  static core::ui::AlertDialog* openDialog(QWidget& window) {
    core::ui::AlertDialog* found = nullptr;
    for (auto* dialog : window.findChildren<core::ui::AlertDialog*>())
      if (dialog->isVisible()) found = dialog;
    return found;
  }
  // Sorts a copy of the events, so a comparison does not depend on the order in which they
  // arrived.
  std::vector<std::string> sortedEvents() {
    auto events = fixture.analytics.events();
    std::ranges::sort(events);
    return events;
  }

  // The order of these members matters: `people` refers to the fixture's participants and
  // `services` is built from `people`, so each must be declared after what it uses.
  testing::ConversationFixture fixture;
  RecordingPeople people{fixture.participants};
  ConversationServices services = fixture.servicesWith(people);
  core::ParticipantEntity person;
};

TEST_F(ParticipantProfileTest, LeavingTheFieldsSavesOnlyANonEmptyNameWithWhatChanged) {
  // A second person whose display name is just the stored number, for the cases where the name
  // field shows it formatted.
  core::ParticipantEntity byNumber = person;
  byNumber.id = kProfilePerson + 1;
  byNumber.displayName = kNumber;
  setPerson(byNumber);
  struct Case {
    qint64 id;
    QString name, location;
    QString saved;  // none: nothing handed to the directory
  };
  const QString formatted = core::Utils::tryFormatPhoneNumber(kNumber);
  // An empty or blank name blocks the save even if the location changed, as with "" and "Rome".
  // Spaces around a value do not count as a change, so " Anna " and " Paris " save nothing. When
  // one field changes, the other is sent along with it.
  const std::vector<Case> cases{
      {kProfilePerson, "", "Rome", {}},
      {kProfilePerson, "  ", "Paris", {}},
      {kProfilePerson, "Anna", "Paris", {}},
      {kProfilePerson, " Anna ", " Paris ", {}},
      {kProfilePerson + 1, formatted, "Paris", {}},
      {kProfilePerson, "Anna B", "Paris", "Anna B|-|Paris"},
      {kProfilePerson, "Anna", "Rome", "Anna|-|Rome"},
      // The name shown formatted goes back as stored.
      {kProfilePerson + 1, formatted, "Oslo", kNumber + "|-|Oslo"},
  };
  for (const auto& c : cases) {
    // Earlier cases store their values in the fake directory, so the record is put back before
    // each view is built.
    setPerson(c.id == kProfilePerson ? person : byNumber);
    people.saves.clear();
    auto view = std::make_unique<ParticipantPrimaryInfoView>(services, c.id);
    if (c.id == kProfilePerson + 1) {
      EXPECT_EQ(view->nameField().text(), formatted);
    }
    // Both fields are filled before either is left. Two focus-outs and the destruction of the view
    // then have to yield one save at most.
    view->nameField().setText(c.name);
    view->locationField().setText(c.location);
    leave(view->nameField());
    leave(view->locationField());
    view.reset();  // going away saves too, but never the same again
    EXPECT_EQ(people.saves, c.saved.isEmpty() ? QStringList() : QStringList{c.saved})
        << c.name.toStdString() << " / " << c.location.toStdString();
  }
  // The events travel to the loopback analytics host.
  testing::waitUntil([&] { return sortedEvents().size() >= 3; });
  // Three of the eight cases save something: "Anna B" changes the name, "Rome" and "Oslo" change
  // the location. That gives one name event and two location events.
  EXPECT_EQ(sortedEvents(),
            std::vector<std::string>(
                {"location_changed_event", "location_changed_event", "name_changed_event"}));
}

TEST_F(ParticipantProfileTest, ThePictureIsCopiedUnderTheIdAndTimeAndOnlyAnOldCopyOfOursGoes) {
  const QDir avatars(fixture.database.dir.path() + "/contacts_avatars");
  ASSERT_TRUE(avatars.mkpath("."));
  const QString chosen = fixture.database.dir.file("chosen.png");
  // Lies in the avatars folder under the person's id, so it stands for a copy made earlier by the
  // app, while `outside` is a file the app must leave alone.
  const QString ours = avatars.filePath("5_1");
  const QString outside = fixture.database.dir.file("tdlib_photo.jpg");
  for (const auto& path : {chosen, ours, outside}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each file holds its own path, so the content of a copy tells which file it was made from.
    file.write(path.toUtf8());
  }
  fixture.pickedImage = chosen;
  for (const auto& previous : {outside, ours}) {
    person.photoLocalUrl = previous;
    setPerson(person);
    people.saves.clear();
    ParticipantPrimaryInfoView view(services, kProfilePerson);
    await(view.onEditImagePressed());
    ASSERT_EQ(people.saves.size(), 1);
    // The entry reads name, photo, location, so section 1, counted from zero, is the path of the
    // new copy.
    const QString written = people.saves[0].section('|', 1, 1);
    EXPECT_EQ(QFileInfo(written).dir(), avatars);
    // The name is the person's id, an underscore and thirteen digits, the length of a present-day
    // Unix time in milliseconds.
    EXPECT_TRUE(QRegularExpression("^5_\\d{13}$").match(QFileInfo(written).fileName()).hasMatch())
        << written.toStdString();
    QFile copy(written);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), chosen.toUtf8());
    // The previous picture survives when it lay outside the avatars folder and is gone when it was
    // a copy inside it.
    EXPECT_EQ(QFile::exists(previous), previous == outside) << previous.toStdString();

    // A later save of the same view does not hand the picture over again.
    view.locationField().setText("Rome");
    leave(view.locationField());
    EXPECT_EQ(people.saves.size(), 2);
    // The "-" in the middle shows that no photo was passed. `value(1)` gives an empty string if
    // the second save is missing, so the check fails without reading past the list.
    EXPECT_EQ(people.saves.value(1), "Anna|-|Rome");
  }
}

TEST_F(ParticipantProfileTest, TheLocationAndEditIconShowOnlyWhileThePointerIsOverThePanel) {
  QWidget window;
  // Gives the focus another place to be, so the name field does not hold it when the hover checks
  // begin.
  auto* elsewhere = new QLineEdit(&window);
  auto* view = new ParticipantPrimaryInfoView(services, kProfilePerson, &window);
  auto* column = new QVBoxLayout(&window);
  column->addWidget(elsewhere);
  column->addWidget(view);
  window.show();
  window.activateWindow();
  // Focus changes need an active window, so the test cannot go on before the window is one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  elsewhere->setFocus();
  EXPECT_EQ(view->locationField().text(), "Paris");
  EXPECT_EQ(view->locationOpacity(), 0.0);
  EXPECT_FALSE(view->editIcon().property("shown").toBool());
  view->setHovered(true);
  // The opacity is polled because it need not reach its end value at once, whereas the icon is
  // checked directly.
  waitUntil([&] { return view->locationOpacity() == 1.0; });
  EXPECT_TRUE(view->editIcon().property("shown").toBool());
  // The pointer still counts as over the panel here, so it is the focus in the name field alone
  // that hides the edit icon.
  view->nameField().setFocus();
  EXPECT_FALSE(view->editIcon().property("shown").toBool());
  view->setHovered(false);
  waitUntil([&] { return view->locationOpacity() == 0.0; });
}

TEST_F(ParticipantProfileTest, AddContactSelectsAndHighlightsTheNameAndEnterCreatesTheContact) {
  testing::PeopleFixture book;
  await(book.people->init());
  const auto nina =
      await(book.lookUp(fixture.telegram->id("u9"), "+447911123456", {"+44 7911 123456"}));
  // These services use the people of `book` instead of the recording repository, so a saved name
  // goes on to the address book that the test reads.
  auto bookServices = fixture.servicesWith(*book.people);
  QWidget window;
  auto* view = new ParticipantPrimaryInfoView(bookServices, nina.id, &window);
  window.resize(400, 120);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Drops any focus the field got when the window opened, so the focus checked below must come
  // from the event.
  view->nameField().clearFocus();
  fixture.appEvents.sendEvent(core::AddContactPressed{});
  waitUntil([&] { return view->isHighlighted(); });
  EXPECT_TRUE(view->nameField().hasFocus());
  // With the whole name selected, the keys typed below replace the number instead of adding to it.
  EXPECT_EQ(view->nameField().selectedText(), view->nameField().text());
  EXPECT_TRUE(view->isHighlighted());
  EXPECT_TRUE(view->nameField().styleSheet().contains("#ff14532d"));

  QTest::keyClicks(&view->nameField(), "Nina Ross");
  QTest::keyClick(&view->nameField(), Qt::Key_Return);
  EXPECT_FALSE(view->nameField().hasFocus());
  waitUntil([&] { return !book.addressBook.contacts().empty(); });
  const auto contacts = book.addressBook.contacts();
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].displayName, "Nina Ross");
  ASSERT_EQ(contacts[0].phones.size(), 1u);

  // Nothing more is done to the view here: the highlight has to end on its own within three
  // seconds.
  waitUntil([&] { return !view->isHighlighted(); }, 3s);
  EXPECT_FALSE(view->nameField().styleSheet().contains("#ff14532d"));
}

TEST_F(ParticipantProfileTest, MessageButtonsLeaveOutThePanelsOwnMessenger) {
  const QString phone = core::Utils::tryFormatPhoneNumber(kNumber);
  struct Case {
    std::optional<MessengerId> messenger;
    QStringList labels;
  };
  for (const auto& c :
       {Case{MessengerId::telegram,
             {"Message in WhatsApp", "Message in iMessage", phone, "ann@example.com"}},
        Case{std::nullopt,
             {"Message in Telegram", "Message in WhatsApp", "Message in iMessage", phone,
              "ann@example.com"}}}) {
    ParticipantSecondaryInfoSliverView view(services, kProfilePerson, c.messenger);
    // The buttons may appear after the view is built, so their number is awaited before the texts
    // are compared in order.
    waitUntil([&] { return labels(view).size() == c.labels.size(); });
    EXPECT_EQ(labels(view), c.labels);
  }
}

TEST_F(ParticipantProfileTest, AListedChatIsFocusedAndAnotherStartsAComposeChat) {
  // Only the WhatsApp dialog is put in a chat list. iMessage has a personal dialog for this person
  // as well, but not a listed one, and that difference decides which event a button sends.
  fixture.whatsapp->dialogs()->setDialogs({fixture.whatsapp->makeDialog("chat5", QString("Anna"))});
  waitUntil([&] {
    return fixture.aggregator->dialogs().value() && !fixture.aggregator->dialogs().value()->empty();
  });
  // Declared before the subscription, whose callback writes into it, so it is destroyed after it.
  std::vector<core::AppEventPtr> received;
  auto subscription = fixture.appEvents.eventsStream().listen(
      [&](const core::AppEventPtr& event) { received.push_back(event); });
  // A Telegram panel has no Telegram button, so WhatsApp is at index 0 and iMessage at index 1.
  ParticipantSecondaryInfoSliverView view(services, kProfilePerson, MessengerId::telegram);
  waitUntil([&] { return labels(view).size() == 4; });
  view.contactSection()->buttons()[0]->click();  // WhatsApp: listed
  view.contactSection()->buttons()[1]->click();  // iMessage: not listed
  waitUntil([&] { return received.size() == 2; });
  ASSERT_TRUE(received[0]->as<core::FocusChat>());
  EXPECT_EQ(received[0]->as<core::FocusChat>()->dialogId, fixture.whatsapp->id("chat5"));
  const auto* compose = received[1]->as<core::CreateComposeChat>();
  ASSERT_TRUE(compose && compose->participants);
  ASSERT_EQ(compose->participants->size(), 1u);
  EXPECT_EQ(compose->participants->front().id, kProfilePerson);
  fixture.analytics.waitForEvents(2);
  EXPECT_EQ(fixture.analytics.events(),
            std::vector<std::string>(
                {"message_in_button_pressed_event", "message_in_button_pressed_event"}));
}

TEST_F(ParticipantProfileTest, APhoneButtonConfirmsAndCallsTheStoredNumber) {
  QWidget window;
  auto* view =
      new ParticipantSecondaryInfoSliverView(services, kProfilePerson, std::nullopt, &window);
  window.resize(400, 500);
  window.show();
  waitUntil([&] { return labels(*view).size() == 5; });
  // The three message buttons take indexes 0 to 2, so the phone is at 3 and the email at 4.
  auto* phoneButton = view->contactSection()->buttons()[3];
  EXPECT_EQ(phoneButton->text(), core::Utils::tryFormatPhoneNumber(kNumber));

  phoneButton->click();
  auto* dialog = openDialog(window);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title().text(), "Call to phone");
  // The question and the link carry the stored number, although the button shows it formatted.
  EXPECT_EQ(dialog->text().text(), "Are you sure you want to call " + kNumber + "?");
  dialog->button("Cancel")->click();
  EXPECT_FALSE(openDialog(window));

  phoneButton->click();
  QTest::keyClick(openDialog(window), Qt::Key_Escape);
  EXPECT_FALSE(openDialog(window));
  // Both ways of backing out, the Cancel button and Escape, must leave the opener untouched.
  EXPECT_TRUE(fixture.opener.openedUrls().isEmpty());

  phoneButton->click();
  openDialog(window)->button("Call")->click();
  EXPECT_FALSE(openDialog(window));
  ASSERT_EQ(fixture.opener.openedUrls().size(), 1);
  EXPECT_EQ(fixture.opener.openedUrls()[0], QUrl("tel:" + kNumber));

  view->contactSection()->buttons()[4]->click();
  EXPECT_EQ(openDialog(window)->text().text(), "Are you sure you want to open ann@example.com?");
  openDialog(window)->button("Open")->click();
  // The call made above is at index 0, so the mail link is the second one opened.
  EXPECT_EQ(fixture.opener.openedUrls().value(1), QUrl("mailto:ann@example.com"));
}

TEST(ContactUrlsTest, AStoredValueCannotReachPastThePath) {
  struct Case {
    QUrl url;
    QString scheme, value;
  };
  // Apart from the first, each number holds a character with a meaning of its own in a URL: a
  // question mark, slashes, a hash or a percent sign. All of it has to stay in the path.
  const QStringList numbers{"+1 555 0100",      "+1 555?call=evil", "+1/../../evil",
                            "//evil.example/x", "+1#frag",          "+1%3Fx"};
  std::vector<Case> cases;
  for (const auto& number : numbers) cases.push_back({phoneCallUrl(number), "tel", number});
  for (const auto& address : {"ann@example.com", "ann@example.com?cc=eve@evil.example"})
    cases.push_back({emailUrl(address), "mailto", address});
  for (const auto& c : cases) {
    EXPECT_TRUE(c.url.isValid()) << c.value.toStdString();
    EXPECT_EQ(c.url.scheme(), c.scheme);
    EXPECT_TRUE(c.url.host().isEmpty()) << c.value.toStdString();
    EXPECT_FALSE(c.url.hasQuery()) << c.value.toStdString();
    EXPECT_FALSE(c.url.hasFragment()) << c.value.toStdString();
    // Decoding the path must give back the exact input. For "+1%3Fx" this means that the percent
    // sign itself is encoded, or the result would read "+1?x".
    EXPECT_EQ(c.url.path(QUrl::FullyDecoded), c.value);
  }
  // The space becomes %20, the question mark %3F and the equals sign %3D, while the plus sign
  // stays as it is.
  EXPECT_EQ(phoneCallUrl("+1 555?call=evil").toString(QUrl::FullyEncoded),
            "tel:+1%20555%3Fcall%3Devil");
}

TEST_F(ParticipantProfileTest, LeavingTheBioSavesItTrimmedWhenChanged) {
  ParticipantSecondaryInfoSliverView view(services, kProfilePerson, std::nullopt);
  // Leaving an untouched bio saves nothing. Of the two later leaves only the first saves, as the
  // text has not changed between them.
  leave(view.bioField());
  view.bioField().setPlainText(" Met in Lisbon ");
  leave(view.bioField());
  leave(view.bioField());
  EXPECT_EQ(people.saves, QStringList({"bio|Met in Lisbon"}));
  fixture.analytics.waitForEvents(1);
  // Gives a surplus event time to arrive, since waiting for one event would not reveal a second.
  testing::pumpEvents(50ms);
  EXPECT_EQ(fixture.analytics.events(), std::vector<std::string>({"bio_changed_event"}));
}

// A value is handed to the directory once while its save runs; once the save has ended, stored
// or failed, the record alone decides what differs, so typing that value again saves it again.
TEST_F(ParticipantProfileTest, AValueIsSavedAgainOnceItsEarlierSaveEnded) {
  for (const bool bio : {false, true}) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(bio ? "bio" : "name") + (fails ? ", failed save" : ", renamed"));
      setPerson(person);
      people.saves.clear();
      people.endedAtGate = 0;
      // Set before the field is left, so the first save stops at the gate and counts as still
      // running.
      people.gate.emplace();
      std::unique_ptr<QWidget> view;
      QWidget* field = nullptr;
      // Together with `field` this lets the steps below treat both views alike. Both point into
      // the widget owned by `view` and are valid only as long as it lives.
      std::function<void(const QString&)> write;
      if (bio) {
        auto* secondary = new ParticipantSecondaryInfoSliverView(services, kProfilePerson, {});
        view.reset(secondary);
        field = &secondary->bioField();
        write = [secondary](const QString& text) { secondary->bioField().setPlainText(text); };
      } else {
        auto* primary = new ParticipantPrimaryInfoView(services, kProfilePerson);
        view.reset(primary);
        field = &primary->nameField();
        write = [primary](const QString& text) { primary->nameField().setText(text); };
      }
      const QString value = bio ? "Met in Lisbon" : "Anna B";
      const QString saved = bio ? "bio|Met in Lisbon" : "Anna B|-|Paris";
      write(value);
      leave(*field);
      leave(*field);
      EXPECT_EQ(people.saves, QStringList{saved});  // still running: not handed again

      if (fails)
        people.gate->fail(std::make_exception_ptr(core::Error("The directory is away")));
      else
        people.gate->complete();
      // With the gate gone, the second save passes straight through and leaves `endedAtGate` at 1.
      people.gate.reset();
      // The value may be handed over again only after the first save has ended, so writing it
      // earlier would test the wrong state.
      waitUntil([&] { return people.endedAtGate == 1; });
      // A successful save changed the record, so it is put back to make the value differ again. A
      // failed one stopped at the gate and left the record as it was.
      if (!fails) setPerson(person);  // an address-book refresh puts the old values back
      write(value);
      leave(*field);
      EXPECT_EQ(people.saves, QStringList({saved, saved}));
    }
  }
}

}  // namespace
}  // namespace lumra::conversation
