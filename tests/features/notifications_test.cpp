#include <gtest/gtest.h>

#include <QFile>

#include "core/json_support.h"
#include "core/recording_logger.h"
#include "feature_fixture.h"
#include "features/notifications/notification_filter_sqlite_ds.h"
#include "features/notifications/notification_text.h"
#include "features/notifications/notifications_repository.h"
#include "platform/notifications/local_push_messaging.h"
#include "platform/notifications/recording_local_notifications.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using namespace std::chrono_literals;
using core::DialogNotificationSettings;
using core::DialogType;
using core::MessengerId;
using core::NewMessageAttachmentType;
using core::NewMessageData;
using testing::await;
using testing::waitUntil;

// A task that is already complete, for the send callback, which has to return one.
QCoro::Task<> done() {
  co_return;
}

TEST(NotificationTextTest, BodyFollowsTextAttachmentsAndSender) {
  const auto id = testing::fakeId(MessengerId::imessage, "m");
  // Copies of one attachment are enough, since the expected bodies depend on type and number, not
  // on the path.
  const auto attachments = [](NewMessageAttachmentType type, int count) {
    return std::vector<core::NewMessageAttachment>(static_cast<std::size_t>(count),
                                                   {"/tmp/a", type});
  };
  struct Case {
    std::optional<QString> sender;
    std::optional<QString> text;
    std::vector<core::NewMessageAttachment> attachments;
    bool group;
    QString expected;
  };
  // The sender is put in front only in groups. With attachments it also needs a text that is
  // present, even an empty one: null gives "Attachment: 1 Image", an empty string "Ann:
  // Attachment: 1 Image". Blank text is kept as it is, without a sender. Counts 1 and 21 take the
  // singular noun, 2 and 11 the plural.
  const std::vector<Case> cases = {
      {std::nullopt, "Hi", {}, false, "Hi"},
      {"Ann", "Hi", {}, true, "Ann: Hi"},
      {std::nullopt, "Hi", {}, true, "Hi"},
      {"Ann", "Hi", {}, false, "Hi"},
      {std::nullopt, std::nullopt, attachments(NewMessageAttachmentType::image, 21), false,
       "Attachment: 21 Image"},
      {std::nullopt, std::nullopt, attachments(NewMessageAttachmentType::file, 11), false,
       "Attachment: 11 Files"},
      {std::nullopt, std::nullopt, attachments(NewMessageAttachmentType::audio, 2), false,
       "Attachment: 2 Audios"},
      {std::nullopt, std::nullopt, attachments(NewMessageAttachmentType::image, 1), false,
       "Attachment: 1 Image"},
      {"Ann", std::nullopt, attachments(NewMessageAttachmentType::image, 1), true,
       "Attachment: 1 Image"},
      {"Ann", "", attachments(NewMessageAttachmentType::image, 1), true,
       "Ann: Attachment: 1 Image"},
      {"Ann", "  ", {}, true, "  "},
      {std::nullopt, std::nullopt, {}, false, "New Message"},
  };
  for (const auto& c : cases) {
    const NewMessageData message{id, id, c.sender, false, c.text, c.attachments};
    EXPECT_EQ(notificationBody(message, c.group), c.expected) << c.expected.toStdString();
  }

  testing::FakeChatModule whatsapp(MessengerId::whatsapp);
  // Without a name, the dialog's title falls back to its messenger.
  EXPECT_EQ(notificationTitle(*whatsapp.makeDialog("a", std::nullopt)), "whatsapp");
  EXPECT_EQ(notificationTitle(*whatsapp.makeDialog("a", "Ann")), "Ann");
}

class NotificationsTest : public ::testing::Test {
 protected:
  NotificationsTest() {
    for (auto* module : {&imessage, &telegram}) module->registerMappers();
    chat = imessage.makeDialog("ann", "Ann");
    group = telegram.makeDialog("team", std::nullopt, DialogType::group);
    // The window counts as focused throughout, so a test silences a dialog just by naming it as
    // the focused one.
    filter = std::make_unique<NotificationFilterRepository>(
        *analytics.analytics, std::make_unique<NotificationFilterSqliteDs>(database.db()),
        [] { return true; });
    await(filter->init());
    // Both dialogs need settings of their own, because the filter refuses a dialog that has none.
    for (const auto& dialog : {chat, group})
      filter->updateNotificationSettingsByNative(DialogNotificationSettings{dialog->id()});
    start();
  }
  // The repository goes first, as it was built with a reference to the filter.
  ~NotificationsTest() override {
    stop();
    filter->dispose();
  }

  // A new run of the app: new platform stand-ins over the same database.
  void start(std::optional<bool> permission = true) {
    notifications = std::make_unique<platform::RecordingLocalNotifications>();
    notifications->permissionAnswer = permission;
    push = std::make_unique<platform::LocalPushMessaging>();
    // Copied at start, so a test has to set refusePush before calling start().
    push->refusePermission = refusePush;
    repository = std::make_unique<NotificationsRepository>(
        std::make_unique<LocalNotificationsPushDs>(*notifications),
        std::make_unique<FcmPushDs>(logger, *push),
        std::make_unique<NotificationSqliteDs>(database.db()), *filter, appEvents);
    // Set before init(), so it is in place for any response that arrives. Replies are collected in
    // sent instead of going to a messenger.
    repository->sendMessageCallback = [this](core::UnifiedObjectId dialogId, QString text) {
      sent.emplace_back(dialogId, text);
      return done();
    };
    await(repository->init());
    await(repository->requestPermissions());
  }
  void stop() {
    // Lets tests stop the repository themselves before the destructor does.
    if (!repository) return;
    repository->dispose();
    repository.reset();
  }

  // The message id comes from the imessage module whatever the dialog is, so a Telegram message
  // carries an iMessage id in these tests.
  NewMessageData message(const core::UnifiedDialogEntity& dialog, const QString& native,
                         std::optional<QString> text = "Hi") {
    return {imessage.id(native), dialog.id(), std::nullopt, false, std::move(text)};
  }
  // Shows the message's notification; answers its id.
  int show(const std::shared_ptr<core::UnifiedDialogEntity>& dialog, const QString& native) {
    const auto before = notifications->shown().size();
    await(repository->tryToShowNewMessageNotification(message(*dialog, native), dialog));
    // Exactly one more must be shown; otherwise the id returned below would belong to an older
    // notification.
    EXPECT_EQ(notifications->shown().size(), before + 1);
    // The entries are ordered by id, so the last one is the new one as long as ids grow.
    return notifications->shown().rbegin()->first;
  }

  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture analytics;
  testing::RecordingLogger logger;
  core::AppEventsRepository appEvents;
  testing::FakeChatModule imessage{MessengerId::imessage};
  testing::FakeChatModule telegram{MessengerId::telegram};
  std::shared_ptr<core::UnifiedDialogEntity> chat;
  std::shared_ptr<core::UnifiedDialogEntity> group;
  std::unique_ptr<NotificationFilterRepository> filter;
  std::unique_ptr<platform::RecordingLocalNotifications> notifications;
  std::unique_ptr<platform::LocalPushMessaging> push;
  std::unique_ptr<NotificationsRepository> repository;
  std::vector<std::pair<core::UnifiedObjectId, QString>> sent;
  bool refusePush = false;
};

TEST_F(NotificationsTest, ShowsAnIncomingMessageWithTheReplyAction) {
  const auto& setup = notifications->setup();
  ASSERT_TRUE(setup);
  ASSERT_EQ(setup->categories.size(), 1u);
  EXPECT_EQ(setup->categories[0].identifier, "message");
  EXPECT_EQ(setup->categories[0].actions[0].identifier, "reply");
  EXPECT_EQ(setup->categories[0].actions[0].placeholder, "Reply to the message");
  // The setup itself asks for no permission; the request for alert, sound and badge is a separate
  // call.
  EXPECT_EQ(setup->requestedAtSetup, platform::NotificationPermissions{});
  EXPECT_EQ(notifications->requestedPermissions(),
            (platform::NotificationPermissions{.alert = true, .sound = true, .badge = true}));

  const auto id = show(group, "m1");
  const auto& shown = notifications->shown().at(id);
  // The group has no name, so title and subtitle both show the messenger.
  EXPECT_EQ(shown.title, "telegram");
  EXPECT_EQ(shown.subtitle, "telegram");
  EXPECT_EQ(shown.body, "Hi");
  EXPECT_EQ(shown.categoryIdentifier, "message");
  // Parsed before comparing, so the order of the keys does not matter. The payload ties the
  // notification to its message and dialog.
  EXPECT_EQ(nlohmann::json::parse(shown.payload.toStdString()),
            (nlohmann::json{{"id", id},
                            {"messageId", imessage.id("m1").value()},
                            {"dialogId", group->id().value()}}));
}

// The root scope starts both without waiting: a permission answered before the setup completed
// stands, and a failed setup still lets the permission be asked.
TEST_F(NotificationsTest, ThePermissionIsAskedBesideTheSetupAndItsAnswerStands) {
  for (const bool setupFails : {false, true}) {
    SCOPED_TRACE(setupFails ? "failing setup" : "slow setup");
    stop();
    notifications = std::make_unique<platform::RecordingLocalNotifications>();
    // Keeps the setup pending until releaseInitialize(), so the permission request is sure to run
    // in the middle of it.
    notifications->holdInitialize();
    notifications->failInitialize = setupFails;
    repository = std::make_unique<NotificationsRepository>(
        std::make_unique<LocalNotificationsPushDs>(*notifications),
        std::make_unique<FcmPushDs>(logger, *push),
        std::make_unique<NotificationSqliteDs>(database.db()), *filter, appEvents);
    // Not awaited here: the setup is held, so waiting for it now would never end.
    auto setup = repository->init();
    await(repository->requestPermissions());
    // Both calls are logged while the setup is still held, which shows that the request does not
    // wait for it.
    EXPECT_EQ(notifications->calls(), (QStringList{"initialize", "requestPermissions"}));
    notifications->releaseInitialize();
    if (setupFails) {
      // The failure reaches whoever awaits init(), and the permission already granted is not lost
      // by it.
      EXPECT_THROW(await(std::move(setup)), std::runtime_error);
    } else {
      await(std::move(setup));
    }
    // A notification appears in both rounds, so neither a late nor a failed setup withdraws the
    // permission.
    show(chat, setupFails ? "m2" : "m1");
  }
}

// Four messages, each held back for a different reason: outgoing, no settings for the dialog,
// dialog in focus, dialog muted.
TEST_F(NotificationsTest, ShowsNothingForOutgoingMutedFocusedOrUnknownDialogs) {
  auto outgoing = message(*chat, "m1");
  outgoing.isOutgoing = true;
  await(repository->tryToShowNewMessageNotification(outgoing, chat));

  const auto stranger = imessage.makeDialog("zed", "Zed");
  await(repository->tryToShowNewMessageNotification(message(*stranger, "m2"), stranger));

  filter->setFocusedDialogId(chat->id());
  await(repository->tryToShowNewMessageNotification(message(*chat, "m3"), chat));
  // Clears the focus so that the muted group is tested for its mute alone.
  filter->setFocusedDialogId(std::nullopt);

  filter->updateNotificationSettingsByNative({group->id(), true});
  await(repository->tryToShowNewMessageNotification(message(*group, "m4"), group));

  EXPECT_TRUE(notifications->shown().empty());
  // Messages held back must leave no row either, since rows are what later cancelling goes by.
  EXPECT_TRUE(database.column("SELECT id FROM notifications").empty());
}

TEST_F(NotificationsTest, WithoutPermissionNothingShowsAndThePushServiceStaysOff) {
  stop();
  // No answer to the permission request is treated like a refusal.
  start(std::nullopt);
  await(repository->tryToShowNewMessageNotification(message(*chat, "m1"), chat));
  EXPECT_TRUE(notifications->shown().empty());
  // The push service is not even asked for its permission when local notifications have none, so
  // there is no token either.
  EXPECT_FALSE(push->requestedPermissions());
  EXPECT_EQ(repository->pushToken().value(), std::nullopt);
}

TEST_F(NotificationsTest, ARefusedAttachmentIsDroppedAndTheNotificationShownAgain) {
  const QString image = database.dir.file("photo.jpg");
  QFile file(image);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The content is no real image; the file just has to exist.
  file.write("jpeg");
  file.close();
  // With no text, the body has to come from the attachments.
  auto data = message(*chat, "m1", std::nullopt);
  data.attachments = {{image, NewMessageAttachmentType::image}};
  await(repository->tryToShowNewMessageNotification(data, chat));
  data.messageId = imessage.id("m2");
  // One existing and one missing file in the same message.
  data.attachments.push_back({database.dir.file("gone.jpg"), NewMessageAttachmentType::image});
  await(repository->tryToShowNewMessageNotification(data, chat));

  ASSERT_EQ(notifications->shown().size(), 2u);
  const auto& first = notifications->shown().begin()->second;
  ASSERT_EQ(first.attachments.size(), 1u);
  EXPECT_EQ(first.attachments[0].filePath, image);
  EXPECT_EQ(first.attachments[0].thumbnailClippingRect, QRectF(0, 0, 100, 100));
  const auto& second = notifications->shown().rbegin()->second;
  // The whole list is dropped, the existing photo included, but the body still counts both images.
  EXPECT_TRUE(second.attachments.empty());
  EXPECT_EQ(second.body, "Attachment: 2 Images");
}

TEST_F(NotificationsTest, ATapFocusesTheChatAndATypedReplyIsSentTrimmed) {
  testing::EventRecorder events(appEvents);
  const auto id = show(chat, "m1");
  notifications->reply(id, "  on my way ");
  notifications->reply(id, "   ");
  notifications->tap(id);
  // Neither a payload that is not JSON nor an empty response may raise an event.
  notifications->respond({QStringLiteral("not json"), std::nullopt, std::nullopt});
  notifications->respond({});
  // The typed reply, the blank reply and the tap each focus the chat. The extra pumping afterwards
  // would let a fourth event show up.
  events.waitFor(3);
  testing::pumpEvents(20ms);

  ASSERT_EQ(events.received.size(), 3u);
  for (const auto& event : events.received) {
    const auto* focus = event->as<core::FocusChat>();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->dialogId, chat->id());
  }
  // The blank reply is trimmed to nothing and not sent, and the other one loses its outer spaces.
  EXPECT_EQ(sent,
            (std::vector<std::pair<core::UnifiedObjectId, QString>>{{chat->id(), "on my way"}}));
}

TEST_F(NotificationsTest, MarkingDoneCancelsTheChatsNotificationsAlsoFromBeforeARestart) {
  const auto first = show(chat, "m1");
  const auto other = show(group, "m2");
  stop();
  start();
  const auto second = show(chat, "m3");

  await(repository->deleteNotificationsByDialogId(chat->id()));
  // Oldest first, across both runs. The group's notification is not cancelled and its row stays.
  EXPECT_EQ(notifications->cancelled(), (std::vector<int>{first, second}));
  EXPECT_EQ(database.column("SELECT id FROM notifications"),
            std::vector<std::string>{std::to_string(other)});
}

TEST_F(NotificationsTest, ThePushTokenFollowsTheServiceAndItsLogKeepsMessageTextsOut) {
  EXPECT_EQ(push->requestedPermissions(),
            (platform::PushPermissions{.alert = true, .badge = true, .sound = true}));
  EXPECT_TRUE(push->autoInitEnabled());
  const auto first = repository->pushToken().value();
  ASSERT_TRUE(first);
  // The service issues another token, and the repository must pass it on without being asked
  // again.
  push->refreshToken();
  ASSERT_TRUE(repository->pushToken().value());
  EXPECT_NE(repository->pushToken().value(), first);

  platform::RemoteMessage remote{
      .messageId = "r1",
      .data = {{"kind", "sync"}},
      .notification = platform::RemoteNotification{"Secret title", "Secret body"}};
  push->deliverInBackground(remote);
  push->deliverInForeground(remote);
  push->tapNotification(remote);
  const auto lines = logger.messages(core::LogLevel::debug);
  // One debug line for each way of arrival: background, foreground and tap.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].startsWith("🔥 FCM Background Message Received!\n  Message ID: r1"));
  EXPECT_TRUE(lines[1].contains("Message Data: {kind: sync}"));
  // The data fields are logged, but the title and body of the notification must not appear in any
  // line.
  for (const auto& line : lines) EXPECT_FALSE(line.contains("Secret")) << line.toStdString();

  stop();
  // The service outlives the repository, so a handler left behind would be called on a data source
  // that is gone.
  EXPECT_FALSE(push->hasTokenRefreshHandler());
}

TEST_F(NotificationsTest, AFailingPushServiceLeavesTheTokenEmpty) {
  stop();
  refusePush = true;
  start();
  // The permission was asked for and refused: init() and the request still complete, but no token
  // is fetched and no refresh handler is set.
  EXPECT_TRUE(push->requestedPermissions());
  EXPECT_EQ(repository->pushToken().value(), std::nullopt);
  EXPECT_FALSE(push->hasTokenRefreshHandler());
}

TEST_F(NotificationsTest, APushStartStillWaitingWhenItsDataSourceGoesLeavesTheServiceAlone) {
  // A service of its own, because the fixture's has already been started and would have earlier
  // calls in its log.
  platform::LocalPushMessaging service;
  service.holdPermission();
  auto source = std::make_unique<FcmPushDs>(logger, service);
  auto starting = source->initialize();
  // Disposed while initialize() is waiting for the permission. Once it resumes, it must stop there
  // and neither fetch a token nor set a handler.
  source->dispose();
  service.releasePermission();
  await(std::move(starting));
  EXPECT_EQ(service.calls(), QStringList{"requestPermission"});
  EXPECT_FALSE(service.hasTokenRefreshHandler());
}

}  // namespace
}  // namespace lumra::features
