// Telegram messages as their chat view shows them: texts, ticks, an edit, a send under way,
// forwards, quotes of a text, a photo and a voice note, reactions and a channel post.

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QPainter>
#include <map>

#include "core/logging/app_logger.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "rows_screen.h"
#include "screen_pictures.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/module/message/content/message_content_views.h"
#include "telegram/module/message/telegram_message_widget.h"
#include "telegram/module/participants/tg_participants_repository.h"
#include "testing/in_memory_account/in_memory_account.h"
#include "testing/manual_clock/manual_clock.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::testing {
namespace {

using nlohmann::json;

// The id is the negated basic_group_id 40 that the group's JSON carries further down; the two must
// change together.
constexpr std::int64_t kGroupChat = -40;
constexpr std::int64_t kChannel = -88;
constexpr std::int64_t kAnn = 100;
constexpr std::int64_t kOlaf = 200;
// Taken as local time, so a row reads 15:07 in whatever zone the machine is set to. The minutes
// given to the messages count from here.
const qint64 kRowsAt = QDateTime(QDate(2026, 3, 5), QTime(15, 7)).toSecsSinceEpoch();

// The profile photos written for the scene; any other file is never local.
class PhotoFiles final : public telegram::FileDownloader {
 public:
  // The second argument is ignored. An id missing from the table yields an empty path, and the
  // coroutine finishes without suspending.
  QCoro::Task<QString> download(std::int64_t fileId, int) override {
    co_return paths.value(fileId);
  }
  // Keyed by file id, which person() makes equal to the user id.
  QHash<std::int64_t, QString> paths;
};

// Callers also take its inner "text" object, a formattedText, to serve as the caption of a photo
// or voice note.
json text(const std::string& body) {
  return {{"@type", "messageText"},
          {"text", {{"@type", "formattedText"}, {"text", body}, {"entities", json::array()}}}};
}

json user(std::int64_t id) {
  return {{"@type", "messageSenderUser"}, {"user_id", id}};
}

// An incoming text in the group, `minute` minutes after kRowsAt: 5 adds 300 seconds and gives
// 15:12.
json message(std::int64_t id, std::int64_t sender, const std::string& body, int minute) {
  return {{"@type", "message"},    {"id", id},
          {"chat_id", kGroupChat}, {"sender_id", user(sender)},
          {"is_outgoing", false},  {"date", kRowsAt + minute * 60},
          {"content", text(body)}};
}

// Our own messages come from user 1; the outgoing flag is set separately because message() always
// writes false.
json own(std::int64_t id, const std::string& body, int minute) {
  json mine = message(id, 1, body, minute);
  mine["is_outgoing"] = true;
  return mine;
}

// Both arguments are taken by value, so the caller's message stays as it was and the origin can be
// moved in.
json forwardedFrom(json message, json origin) {
  message["forward_info"] = {{"@type", "messageForwardInfo"}, {"origin", std::move(origin)}};
  return message;
}

// A message of `content` in the group.
json media(std::int64_t id, std::int64_t sender, json content) {
  // The empty text is only a placeholder for the content that replaces it, and the date stays at
  // kRowsAt.
  json shown = message(id, sender, "", 0);
  shown["content"] = std::move(content);
  return shown;
}

// The blurred picture TDLib embeds in a photo: sky over a ridge, as a small JPEG.
json ridgeMinithumbnail() {
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor(120, 170, 220));
  QPainter painter(&picture);
  // Rows 10 to 15 become the ridge; the ten rows above keep the sky colour.
  painter.fillRect(0, 10, 16, 6, QColor(70, 110, 80));
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // The format has to be named, as a buffer has no file extension to tell it from.
  picture.save(&buffer, "JPG");
  // TDLib's JSON interface carries bytes as base64, so the JPEG is encoded before it goes in.
  return {{"@type", "minithumbnail"},
          {"width", 16},
          {"height", 16},
          {"data", jpeg.toBase64().toStdString()}};
}

// The elements of a braced list are evaluated in order, so total_count reads the size before the
// last element moves the senders away. Swapping the two would give a count of zero.
json reaction(const char* emoji, std::vector<json> senders) {
  return {{"@type", "messageReaction"},
          {"type", {{"@type", "reactionTypeEmoji"}, {"emoji", emoji}}},
          {"total_count", senders.size()},
          {"is_chosen", false},
          {"recent_sender_ids", std::move(senders)}};
}

std::unique_ptr<FakeChatModule> channelModule() {
  auto module = std::make_unique<FakeChatModule>(core::MessengerId::telegram);
  const core::UnifiedObjectId id = core::TelegramObjectId(kChannel);
  // The dialog has the id that the forward in message 5 and the channel post refer to, and it
  // shares the notification settings the module keeps for that id.
  module->dialogsOnInit = {std::make_shared<core::UnifiedDialogEntity>(
      core::DialogFields{
          .messengerId = core::MessengerId::telegram,
          .id = id,
          .dialogType = core::DialogType::channel,
          .primaryInfo =
              std::make_shared<core::DefaultDialogPrimaryInfo>(QString("Trail Weekly"), true),
      },
      module->notificationSettings()[id])};
  return module;
}

// A vector of unique_ptr cannot be filled from a braced list, which would copy. It is a free
// function because the base class needs the modules before any member of the screen exists.
std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules() {
  std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> out;
  out.push_back(channelModule());
  return out;
}

// Builds the rows from TDLib JSON. Requests are answered by the in-memory account, people are
// loaded through the participants repository, and each add() puts one real message widget in the
// column. The constructor returns only when the quotes that can load have loaded. The widgets hold
// references to members of this class, so the destructor has to remove them first.
class TelegramMessageRowsScreen final : public RowsScreen {
 public:
  explicit TelegramMessageRowsScreen(const QString& scratch)
      : RowsScreen(scratch, {820, 1400}, modules()) {
    telegram::S::load();
    QCoro::waitFor(_providers.attach(_account.toolbox()));
    // An unknown user makes at() throw, so person() fills _users before it asks for the
    // participant.
    _account.answerWith("getUser", [this](const json& request) -> std::optional<json> {
      return _users.at(request.value("user_id", std::int64_t(0)));
    });
    _account.answer("getUserFullInfo", {{"@type", "userFullInfo"}});
    _account.answerWith("getMessage", [](const json& request) -> std::optional<json> {
      // Message 9 quotes 1, message 12 quotes the photo 20 and message 13 the voice note 21.
      // Message 8 quotes 99, which falls to the default and stays unanswered.
      switch (request.value("message_id", 0)) {
        case 1:
          return message(1, kAnn, "Who is coming to the ridge on Saturday?", 0);
        case 20:
          // With no sizes listed there is nothing to download, so the embedded minithumbnail is
          // the only picture the quote has.
          return media(20, kAnn,
                       {{"@type", "messagePhoto"},
                        {"photo",
                         {{"@type", "photo"},
                          {"sizes", json::array()},
                          {"minithumbnail", ridgeMinithumbnail()}}},
                        {"caption", text("")["text"]}});
        case 21:
          return media(21, kOlaf,
                       {{"@type", "messageVoiceNote"},
                        {"voice_note", {{"@type", "voiceNote"}, {"duration", 14}}},
                        {"caption", text("")["text"]}});
        default:
          return std::nullopt;  // still loading
      }
    });
    _aggregator->init();
    // A null list and an empty one both mean that the channel has not arrived yet.
    waitFor([this] {
      const auto& dialogs = _aggregator->dialogs().value();
      return dialogs && !dialogs->empty();
    });
    person(scratch, kAnn, "Ann", QColor(196, 120, 90));
    person(scratch, kOlaf, "Olaf", QColor(80, 130, 170));
    // Users 300 to 303 get the hues 30, 90, 150 and 210. They have to exist before message 10,
    // whose second reaction names them.
    for (int i = 0; i < 4; ++i)
      person(scratch, 300 + i, "Hiker " + std::to_string(i + 1),
             QColor::fromHsv(60 * i + 30, 120, 170));

    // Own messages up to id 2 count as read, so message 2 is read while message 3 is only sent.
    const json group{{"@type", "chat"},
                     {"id", kGroupChat},
                     {"type", {{"@type", "chatTypeBasicGroup"}, {"basic_group_id", 40}}},
                     {"last_read_outbox_message_id", 2}};
    add(message(1, kAnn, "Who is coming to the ridge on Saturday?", 0), group, true);
    add(own(2, "Me, and I'll bring the rope.", 2), group, true);
    // Written at 15:10 and edited at 15:11: 240 seconds is minute 4, one after the message's own.
    // As a further message of the same sender it goes without profile info.
    json edited = own(3, "Leaving at seven from the station.", 3);
    edited["edit_date"] = kRowsAt + 240;
    add(edited, group, false);
    // The pending state is what tells a send under way from a message already sent.
    json sending = own(4, "On my way!", 4);
    sending["sending_state"] = {{"@type", "messageSendingStatePending"}};
    add(sending, group, false);
    add(forwardedFrom(
            message(5, kOlaf, "The north trail is open again.", 5),
            {{"@type", "messageOriginChannel"}, {"chat_id", kChannel}, {"message_id", 9}}),
        group, true);
    // This origin names its author by user id alone, while the hidden user in the next one has a
    // name and no id.
    add(forwardedFrom(own(6,
                          "Bring warm gloves, it is cold up there. The wind on the ridge picks "
                          "up after noon, so a windproof layer and a hat help more than a "
                          "thicker jacket; tea in a flask is worth its weight.",
                          6),
                      {{"@type", "messageOriginUser"}, {"sender_user_id", kAnn}}),
        group, true);
    add(forwardedFrom(message(7, kOlaf, "Best view in the valley.", 7),
                      {{"@type", "messageOriginHiddenUser"}, {"sender_name", "A hiker"}}),
        group, true);
    json loading = message(8, kAnn, "Which one do you mean?", 8);
    loading["reply_to"] = {
        {"@type", "messageReplyToMessage"}, {"chat_id", kGroupChat}, {"message_id", 99}};
    add(loading, group, true);
    json loaded = message(9, kOlaf, "Count me in!", 9);
    loaded["reply_to"] = {
        {"@type", "messageReplyToMessage"}, {"chat_id", kGroupChat}, {"message_id", 1}};
    add(loaded, group, true);
    // Rows appear in the order of the add() calls, so 12 and 13 stand above 10 despite their
    // higher ids.
    json toPhoto = message(12, kOlaf, "Is that the north face?", 9);
    toPhoto["reply_to"] = {
        {"@type", "messageReplyToMessage"}, {"chat_id", kGroupChat}, {"message_id", 20}};
    add(toPhoto, group, true);
    json toVoice = message(13, kAnn, "Got it, see you at seven.", 9);
    toVoice["reply_to"] = {
        {"@type", "messageReplyToMessage"}, {"chat_id", kGroupChat}, {"message_id", 21}};
    add(toVoice, group, true);
    json liked = message(10, kAnn, "Photos from last time are in the album.", 10);
    // Two senders on the first reaction and five on the second, all of them loaded as people
    // above.
    liked["interaction_info"] = {
        {"@type", "messageInteractionInfo"},
        {"reactions",
         {{"@type", "messageReactions"},
          {"reactions",
           {reaction("👍", {user(kAnn), user(kOlaf)}),
            reaction("❤️", {user(kOlaf), user(300), user(301), user(302), user(303)})}}}}};
    add(liked, group, true);
    // Built by hand because message() would put it in the group and give it a user as sender.
    json post{{"@type", "message"},
              {"id", 11},
              {"chat_id", kChannel},
              {"sender_id", {{"@type", "messageSenderChat"}, {"chat_id", kChannel}}},
              {"is_channel_post", true},
              {"date", kRowsAt + 720},
              {"content", text("Weekend forecast: clear skies on the ridge.")},
              {"interaction_info", {{"@type", "messageInteractionInfo"}, {"view_count", 1284}}}};
    add(post,
        json{{"@type", "chat"},
             {"id", kChannel},
             {"type",
              {{"@type", "chatTypeSupergroup"}, {"supergroup_id", 88}, {"is_channel", true}}}},
        true);
    // The stretch takes the height left over, which keeps the rows together at the top.
    column()->addStretch(1);
    // Message 8 is left out because its quote never loads; waiting for it would never succeed.
    waitFor([this] {
      for (const auto& state : _replies)
        if (state->messageId() != 8 && !state->value()) return false;
      return true;
    });
  }

  ~TelegramMessageRowsScreen() override {
    _popovers.close();
    // Qt would delete the children only in the base destructor, after the reply states, reactions
    // and services they refer to are gone. Only direct children are listed, since deleting one
    // also deletes its descendants and a deeper list would hold dangling pointers.
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    // Disposed once no widget uses them and while the providers are still attached.
    for (auto& reactions : _reactions) reactions->dispose();
    QCoro::waitFor(_providers.detach());
  }

 private:
  // A Telegram user with a profile photo, made a person of the directory as the chat view's
  // members are: through TDLib's user and the download of its photo.
  void person(const QString& scratch, std::int64_t id, const std::string& name, QColor photo) {
    const QString path = QString("%1/user%2.png").arg(scratch).arg(id);
    portrait({96, 96}, photo).save(path);
    // The photo's file id is the user id, so download(100) finds Ann's picture. The path must be
    // in place before the participant is requested.
    _files.paths.insert(id, path);
    const std::string last = id == kAnn ? "Berg" : id == kOlaf ? "Nilsen" : "";
    _users[id] = {{"@type", "user"},
                  {"id", id},
                  {"first_name", name},
                  {"last_name", last},
                  {"phone_number", ""},
                  {"profile_photo",
                   {{"@type", "profilePhoto"}, {"small", {{"@type", "file"}, {"id", id}}}}}};
    const auto personId =
        QCoro::waitFor(_participants.getParticipantId(core::TelegramObjectId(id)));
    // Waits for the photo as well as the entry, so no row is built while its sender's picture is
    // missing.
    waitFor([this, personId] {
      const auto& entry = _people.participants()[*personId].value();
      return entry && entry->photoLocalUrl;
    });
  }

  void add(json shown, json chat, bool showProfileInfo) {
    // The reactions and the reply state read the message before it is moved into the widget. Both
    // live behind unique_ptr, so the references the widget gets stay valid when the vectors grow.
    auto& reactions =
        *_reactions.emplace_back(std::make_unique<telegram::TelegramMessageReactionsDependency>(
            _sources, chat.value("id", std::int64_t(0)), [] {}, shown, [] {}));
    // Stays null for a message that quotes nothing.
    telegram::TelegramReplyToState* replyTo = nullptr;
    if (shown.contains("reply_to"))
      replyTo =
          _replies.emplace_back(std::make_unique<telegram::TelegramReplyToState>(_sources, shown))
              .get();
    column()->addWidget(new telegram::TelegramMessageWidget(
        *_rowServices, std::move(shown), std::move(chat), _popovers, replyTo, reactions, [] {},
        showProfileInfo, this));
  }

  // Members are destroyed in reverse order, so the account outlives the providers and everything
  // else that is built on it.
  InMemoryAccount _account;
  platform::MultimediaVideoThumbnails _thumbnails;
  telegram::TdlibProvidersCombine _providers{_thumbnails, {}};
  PhotoFiles _files;
  // The sources look up the providers and files through `this` at each call, so both must outlive
  // whatever uses the sources.
  telegram::AccountSources _sources{
      [this]() -> telegram::TdlibProvidersCombine& { return _providers; },
      [this]() -> telegram::FileDownloader& { return _files; }};
  std::map<std::int64_t, json> _users;
  telegram::TgParticipantsRepository _participants{
      [](std::int64_t) -> QCoro::Task<json> { co_return json::object(); }, _sources, _people,
      QString()};
  SilentLogger _logger;
  ManualClock _clock{core::Clock::TimePoint{}};
  telegram::MessageContentViews _contents{
      telegram::MessageContentServices::of(_sources, _logger, _clock, _opener)};
  // Ties together references to the members above, so it has to be declared after them.
  std::unique_ptr<telegram::TelegramMessageServices> _rowServices =
      std::make_unique<telegram::TelegramMessageServices>(telegram::TelegramMessageServices{
          *_services, _contents, _sources,
          [](std::int64_t) -> QCoro::Task<std::optional<json>> { co_return std::nullopt; }});
  std::vector<std::unique_ptr<telegram::TelegramReplyToState>> _replies;
  std::vector<std::unique_ptr<telegram::TelegramMessageReactionsDependency>> _reactions;
};

const ScreenRegistration telegramRows("telegram_message_rows", [](const QString& scratch) {
  return std::make_unique<TelegramMessageRowsScreen>(scratch);
});

}  // namespace
}  // namespace lumra::testing
