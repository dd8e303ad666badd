/*
 * Checks the event bus from a listener's side. A sent event waits for the event loop, then goes to
 * the listeners, and `listen()` turns the classes it knows into lines of text in `received`. Tests
 * compare that list after running the loop, so one comparison covers both the content and the
 * order of events.
 */
#include "core/events/app_events_repository.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "core/errors.h"
#include "core/ids/telegram_object_id.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using testing::pumpEvents;
using testing::waitUntil;

class AppEventsRepositoryTest : public ::testing::Test {
 protected:
  // What a chat view makes of the bus: the events for its dialog, by class.
  Subscription listen() {
    return bus.eventsStream().listen([this](const AppEventPtr& event) {
      if (const auto* focus = event->as<FocusChat>()) {
        received.push_back("FocusChat " + focus->dialogId.value());
      } else if (const auto* later = event->as<EnableSendLaterMessageMode>()) {
        received.push_back("EnableSendLaterMessageMode " + later->dialogId.value() + " " +
                           later->sendDate.toString(Qt::ISODate));
      } else if (event->as<UpdatedUnreadCount>()) {
        received.push_back("UpdatedUnreadCount");
      }
    });
  }

  AppEventsRepository bus;
  QStringList received;
  const TelegramObjectId dialog{42};
};

TEST_F(AppEventsRepositoryTest, AnEventSentWhileNobodyListensIsLost) {
  bus.sendEvent(FocusChat(dialog));
  auto subscription = listen();
  pumpEvents();
  EXPECT_TRUE(received.isEmpty());

  bus.sendEvent(UpdatedUnreadCount());
  // Receiving this second event proves the subscription works, so the empty list above means the
  // first event was lost.
  waitUntil([&] { return !received.isEmpty(); });
  EXPECT_EQ(received, QStringList{"UpdatedUnreadCount"});
}

TEST_F(AppEventsRepositoryTest, EventsArriveInSendOrderAfterTheSendersStep) {
  auto subscription = listen();
  const QDateTime at(QDate(2024, 5, 2), QTime(9, 0), Qt::UTC);
  bus.sendEvent(FocusChat(dialog));
  bus.sendEvent(EnableSendLaterMessageMode(at, SendLaterMessageType::ifNoReply, dialog));
  EXPECT_TRUE(received.isEmpty());  // nothing runs inside sendEvent

  waitUntil([&] { return received.size() == 2; });
  EXPECT_EQ(received, (QStringList{"FocusChat tg-42",
                                   "EnableSendLaterMessageMode tg-42 2024-05-02T09:00:00Z"}));
}

TEST_F(AppEventsRepositoryTest, EveryListenerGetsEveryEventUntilItCancels) {
  int other = 0;
  auto first = listen();
  auto second = bus.eventsStream().listen([&](const AppEventPtr&) { ++other; });
  bus.sendEvent(DraftsUpdated());
  bus.sendEvent(UpdatedUnreadCount());
  // The wait is on the second listener because it counts every class, while `listen()` records
  // nothing for DraftsUpdated.
  waitUntil([&] { return other == 2; });
  EXPECT_EQ(received, QStringList{"UpdatedUnreadCount"});  // DraftsUpdated ignored by class

  first.cancel();
  bus.sendEvent(UpdatedUnreadCount());
  // Once the second listener has counted the third event, that event has been delivered, so an
  // unchanged `received` is due to the cancel and not to a loop that has yet to run.
  waitUntil([&] { return other == 3; });
  EXPECT_EQ(received.size(), 1);
}

TEST_F(AppEventsRepositoryTest, NothingIsDeliveredAfterDispose) {
  auto subscription = listen();
  bus.sendEvent(FocusChat(dialog));
  bus.dispose();  // before the event loop got to the event
  pumpEvents();
  EXPECT_TRUE(received.isEmpty());
  // Sending on a disposed bus is an error the sender sees, unlike sending with no listener, which
  // loses the event silently.
  EXPECT_THROW(bus.sendEvent(FocusChat(dialog)), StateError);
}

TEST(AppEventsRepositoryLifecycleTest, AnUnusedBusDisposesCleanly) {
  AppEventsRepository bus;
  EXPECT_NO_THROW(bus.dispose());
}

}  // namespace
}  // namespace lumra::core
