/*
 * Tests the panel beside a chat, which shows a participant list for a group and a single person
 * for a personal chat or a selected author. Three fake people act as the members, and the fake
 * WhatsApp module records the offsets of the pages requested from it. Tests open a panel, wait for
 * its content to load, and then read the widgets together with the stored groups, the analytics
 * events and the command data that follows the shown person.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>

#include "conversation/panel/chat_panel_view.h"
#include "conversation/panel/chat_participants_list_view.h"
#include "conversation/panel/participant/participant_primary_info_view.h"
#include "conversation/panel/participant/participant_view.h"
#include "conversation_fixture.h"

namespace lumra::conversation {
namespace {

using core::MessengerId;
using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

class ChatPanelTest : public ::testing::Test {
 protected:
  ChatPanelTest() {
    for (qint64 id : {11, 12, 13}) fixture.addPerson(id, QStringLiteral("Person %1").arg(id));
    fixture.whatsapp->participants()->participantIds = {11, 12, 13};
  }

  // Gives the panel a size but does not show it, which is why the helpers below can't rely on real
  // visibility or focus.
  std::unique_ptr<ChatPanelView> open(std::shared_ptr<core::UnifiedDialogEntity> dialog) {
    auto panel = std::make_unique<ChatPanelView>(fixture.services(), std::move(dialog));
    panel->resize(320, 600);
    return panel;
  }
  // Waits until the list exists and would be visible if the panel were. Plain isVisible() would
  // stay false here, since the panel itself is never shown.
  ChatParticipantsListView& listOf(ChatPanelView& panel) {
    waitUntil([&] { return panel.participantsList() && panel.participantsList()->isVisibleTo(&panel); });
    return *panel.participantsList();
  }
  // Call it once participantView() is set: the wait dereferences that pointer and covers just the
  // loading of the person's details.
  static QString nameOf(ChatPanelView& panel) {
    waitUntil([&] { return panel.participantView()->primaryInfo() != nullptr; });
    return panel.participantView()->primaryInfo()->nameField().text();
  }
  // Sends the focus-out event by hand, because a field in an unshown panel never has the real
  // focus to lose.
  static void leaveField(QLineEdit& field) {
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&field, &out);
  }

  // Declared first because `group` and `pages` are initialized from it.
  testing::ConversationFixture fixture;
  std::shared_ptr<core::UnifiedDialogEntity> group =
      fixture.whatsapp->makeDialog("team", QString("Team"), core::DialogType::group);
  std::vector<int>& pages = fixture.whatsapp->participants()->pageOffsets;
};

TEST_F(ChatPanelTest, AGroupListsExactlyTheMembersOfItsFullPage) {
  auto panel = open(group);
  auto& list = listOf(*panel);
  waitUntil([&] { return !list.wm().participantIdsController()->nextPageKey(); });
  // The request at offset 3 follows the three members already loaded and must add no rows; after
  // it there is no further page key.
  EXPECT_EQ(pages, std::vector<int>({0, 3}));
  ASSERT_EQ(list.membersModel()->rowCount(), 3);
  EXPECT_EQ(list.membersModel()->index(2).data().toString(), "Person 13");
  EXPECT_TRUE(list.errorLabel().isHidden());
}

TEST_F(ChatPanelTest, AFailedPageShowsTheError) {
  // Set before the panel opens, so that the very first page fails.
  fixture.whatsapp->participants()->failPages = true;
  auto panel = open(group);
  auto& list = listOf(*panel);
  waitUntil([&] { return !list.errorLabel().isHidden(); });
  EXPECT_EQ(list.errorLabel().text(), "Error loading participants");
  EXPECT_TRUE(list.members().isHidden());
}

TEST_F(ChatPanelTest, TheGroupNameFieldStartsWithTheTitleWithoutAGroupRecord) {
  auto panel = open(group);
  EXPECT_EQ(listOf(*panel).groupNameField().text(), "Team");
}

TEST_F(ChatPanelTest, LeavingTheNameFieldSavesEveryNonBlankNameAndNothingElse) {
  // Creates the group record beforehand, so the rename at the end can be seen to update that
  // record, with its id unchanged, and not add another.
  const auto stored = await(fixture.groups.getGroup(group->id(), "Team"));
  auto panel = open(group);
  auto& field = listOf(*panel).groupNameField();
  for (const QString blank : {"", "   "}) {
    field.setText(blank);
    leaveField(field);
  }
  field.setText("Team");  // unchanged: recorded each time all the same
  leaveField(field);
  leaveField(field);
  fixture.analytics.waitForEvents(2);
  // Leaves time for an extra event to turn up. The blank names must record nothing, so exactly the
  // two from "Team" are expected.
  testing::pumpEvents(100ms);
  EXPECT_EQ(fixture.analytics.events(),
            std::vector<std::string>({"group_name_changed_event", "group_name_changed_event"}));

  field.setText("  Climbers ");
  leaveField(field);
  // The name is stored without its surrounding spaces.
  waitUntil([&] { return fixture.groups.groups().value(group->id())->customName == "Climbers"; });
  EXPECT_EQ(fixture.groups.groups().value(group->id())->id, stored.id);
}

TEST_F(ChatPanelTest, APressedAuthorShowsThatPersonAndBackShowsTheListWithoutReloading) {
  auto panel = open(group);
  auto& list = listOf(*panel);
  waitUntil([&] { return !list.wm().participantIdsController()->nextPageKey(); });
  // A copy, since `pages` is a reference to the live record. Comparing the two after going back
  // shows that no page was requested again.
  const auto loaded = pages;

  fixture.appEvents.sendEvent(core::SelectParticipantToShowInPanel(12));
  waitUntil([&] { return panel->participantView() != nullptr; });
  EXPECT_EQ(nameOf(*panel), "Person 12");
  ASSERT_TRUE(fixture.initialCommandData.participant);
  EXPECT_EQ(fixture.initialCommandData.participant->id, 12);

  ASSERT_TRUE(panel->participantView()->backButton());
  panel->participantView()->backButton()->click();
  auto& again = listOf(*panel);
  EXPECT_EQ(again.membersModel()->rowCount(), 3);
  EXPECT_EQ(pages, loaded);
  EXPECT_FALSE(fixture.initialCommandData.participant);
}

TEST_F(ChatPanelTest, APersonalChatShowsItsPersonWithoutAWayBackAndClearsThePaletteOnClose) {
  auto chat = fixture.whatsapp->makeDialog("ann", QString("Ann"));
  // Links the personal dialog to person 11, whom the panel then shows directly. With no list
  // behind that view, there is no back button.
  fixture.whatsapp->participants()->personByPersonalDialog[chat->id().value()] = 11;
  auto panel = open(chat);
  waitUntil([&] { return panel->participantView() != nullptr; });
  EXPECT_EQ(nameOf(*panel), "Person 11");
  EXPECT_FALSE(panel->participantView()->backButton());
  EXPECT_EQ(fixture.initialCommandData.participant->id, 11);
  // Closing the panel must also clear the person from the command data, or the palette would go on
  // offering someone no longer shown.
  panel.reset();
  EXPECT_FALSE(fixture.initialCommandData.participant);
}

}  // namespace
}  // namespace lumra::conversation
