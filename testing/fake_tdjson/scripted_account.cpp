/*
 * Builds a scripted Telegram account out of seeded dialogs and hands it to a loadable library as
 * text with one JSON rule per line. A generator first turns the Telegram dialogs into users,
 * groups, chats, messages and picture files, then folds in the changes kept from earlier runs, and
 * last renders everything into rules that pair a request with its answer. Rendering only reads
 * what the earlier steps gathered, so that order has to stay. User and file ids come from the
 * sizes of the shared maps, so the order in which dialogs are added decides them. Playing the
 * finished script is a separate step that needs only the library's path and the text.
 */
#include "testing/fake_tdjson/scripted_account.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/utils/png_writing.h"
#include "testing/local_run/run_state.h"
#include "testing/local_run/silent_wav.h"

namespace lumra::testing {

namespace {

using nlohmann::json;

// People made by the generator get ids from 2001 up, so this one cannot collide with theirs.
constexpr std::int64_t kMe = 1000;
// Sends turn from pending to sent after this long, so the pending state shows.
constexpr int kSendDelayMs = 600;
// In seconds, as TDLib counts mute_for; it comes to 4380 days.
constexpr int kMuteForever = 378'432'000;
// Files of profile and chat photos count from here.
constexpr std::int64_t kFirstPhotoFile = 500'000;
// Members of every group beside the account and the one who wrote last; the last has left.
const char* const kGroupMembers[] = {"Lea Voss", "Noor Haddad", "Ivo Brandt"};
// What the long chat's older messages say, in turn.
const char* const kLongChatLines[] = {"Did you see the match?", "Running late, sorry",
                                      "Lunch tomorrow?",        "Sent you the photos",
                                      "Call you tonight",       "Thanks for yesterday"};

// The macro has to be a string literal, since it is joined to the file pattern at compile time.
// "common" reads common.jsonl in that folder, and a file that cannot be opened gives an empty
// string instead of an error.
QString scriptFile(const char* name) {
  QFile file(QStringLiteral(LUMRA_FAKE_TDJSON_SCRIPTS "/%1.jsonl").arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Pairs the request fields in `on` with a fixed answer. A rule repeats unless told otherwise, so a
// client may ask the same thing many times in one run.
json rule(json on, json answer, bool repeat = true) {
  return {{"on", std::move(on)}, {"answer", std::move(answer)}, {"repeat", repeat}};
}

// "Bo Hart" is @bo_hart.
std::string usernameOf(const QString& name) {
  // Only spaces are replaced, so other characters pass through as they are. Two people of one name
  // get the same result here; newUser() tells them apart.
  return name.toLower().replace(u' ', u'_').toStdString();
}

// The name is split at its first space: "Lea Voss" gives "Lea" and "Voss", while a single word
// leaves the last name empty. The phone number follows from the id, so it is unique too: 2001
// gives 15551002001.
json user(std::int64_t id, const QString& name) {
  const auto space = name.indexOf(u' ');
  return {{"@type", "user"},
          {"id", id},
          {"first_name", (space < 0 ? name : name.left(space)).toStdString()},
          {"last_name", (space < 0 ? QString() : name.mid(space + 1)).toStdString()},
          {"phone_number", "1555" + std::to_string(1'000'000 + id)},
          {"usernames",
           {{"@type", "usernames"},
            {"active_usernames", {usernameOf(name)}},
            {"disabled_usernames", json::array()},
            {"editable_username", usernameOf(name)}}},
          {"is_contact", id != kMe},
          {"type", {{"@type", "userTypeRegular"}}}};
}

// Direction follows from the sender: a message from kMe is outgoing. Callers that need something
// other than plain text build the message here and then replace its "content", keeping id, date
// and sender.
json textMessage(std::int64_t chatId, std::int64_t id, std::int64_t senderId, qint64 date,
                 const QString& text) {
  return {{"@type", "message"},
          {"id", id},
          {"chat_id", chatId},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", senderId}}},
          {"is_outgoing", senderId == kMe},
          {"date", date},
          {"content",
           {{"@type", "messageText"},
            {"text", {{"@type", "formattedText"}, {"text", text.toStdString()}, {"entities", json::array()}}}}}};
}

// An empty path describes a file not downloaded yet, a set path a finished download. Messages and
// photos carry the first form; the downloadFile rules answer with the second. Sizes stay 0 unless
// the caller sets them.
json file(std::int64_t id, const QString& path) {
  return {{"@type", "file"},
          {"id", id},
          {"size", 0},
          {"expected_size", 0},
          {"local",
           {{"@type", "localFile"},
            {"path", path.toStdString()},
            {"is_downloading_completed", !path.isEmpty()},
            {"downloaded_size", 0}}}};
}

// Despite the name it also makes the body of text messages, since TDLib uses formattedText for
// both.
json caption(const char* text) {
  return {{"@type", "formattedText"}, {"text", text}, {"entities", json::array()}};
}

json userSender(std::int64_t id) {
  return {{"@type", "messageSenderUser"}, {"user_id", id}};
}

json reaction(const char* emoji, std::vector<json> senders, bool chosen) {
  // Braced lists are evaluated left to right, so the count is read before `senders` is moved from.
  // Keep "total_count" above "recent_sender_ids".
  return {{"@type", "messageReaction"},
          {"type", {{"@type", "reactionTypeEmoji"}, {"emoji", emoji}}},
          {"total_count", senders.size()},
          {"is_chosen", chosen},
          {"recent_sender_ids", std::move(senders)}};
}

json member(std::int64_t userId, const char* status) {
  return {{"@type", "chatMember"},
          {"member_id", {{"@type", "messageSenderUser"}, {"user_id", userId}}},
          {"joined_chat_date", 0},
          {"status", {{"@type", status}}}};
}

// TDLib lists chats by descending order, so later dates come first and, within one second, the
// higher index. Date 1700000000 with index 2 gives "1700000000002". An index of 1000 or more would
// spill into the next second. The value is a string because TDLib writes 64-bit integers so in
// JSON.
json mainListPosition(qint64 date, int index) {
  return {{"@type", "chatPosition"},
          {"list", {{"@type", "chatListMain"}}},
          {"order", std::to_string(date * 1000 + index)},
          {"is_pinned", false}};
}

// Everything the account says about one seeded chat.
struct GeneratedChat {
  // The last message in here must match the front of `history`, so whoever adds a newer message
  // updates both.
  json chat;
  std::vector<json> history;  // newest first
  // Empty for private chats, which is how rules() knows to leave out the group's full info.
  std::vector<json> members;
  // Kept apart from `history`, since these messages are not sent yet and must not become the last
  // message.
  std::vector<json> scheduled;
  // Null except for the long chat; rules() passes it on only when it is set.
  json earlier;  // older messages made as they are paged in
};

// Call add() for every dialog, then replay(), then script(). The same dialogs in the same order
// get the same user and chat ids, which lets kept changes find their chats again by id.
class Generator {
 public:
  // `now` is in seconds and every message date is counted from it. An empty photos folder means no
  // files are written, and an empty changes file means no changes are kept.
  Generator(qint64 now, QString photosFolder, QString changesFile)
      : _now(now), _photosFolder(std::move(photosFolder)), _changesFile(std::move(changesFile)) {
    // The account takes the first place in the map, so newUser(), which adds the map's size to
    // 2000, starts at 2001.
    _users[kMe] = user(kMe, QStringLiteral("Ada Lind"));
  }

  // `index` has to be unique and count up from 0, because message ids, group ids, list positions
  // and group photos are all derived from it.
  void add(const SeedDialog& dialog, int index) {
    const qint64 date = _now - qint64(dialog.minutesAgo) * 60;
    // Each chat gets its own block of 16,777,216 message ids: chat 0 starts at 16777216, chat 1 at
    // 33554432. Message ids therefore do not clash between chats.
    const std::int64_t firstId = std::int64_t(index + 1) << 24;
    GeneratedChat generated;
    std::int64_t chatId = 0;
    std::int64_t other = 0;
    json type;
    QString text = dialog.preview;
    std::int64_t sender = 0;
    if (dialog.group) {
      // Basic group chats have the negated group id as chat id in TDLib. rules() negates it again
      // to get the group id back, so index 2 is chat -1000002 and group 1000002.
      chatId = -(1'000'000 + index);
      type = {{"@type", "chatTypeBasicGroup"}, {"basic_group_id", 1'000'000 + index}};
      // "Name: text" names the member who wrote it.
      const auto colon = text.indexOf(QStringLiteral(": "));
      // Whatever stands before the first ": " is taken as the writer's name, so "Lea Voss: Hi"
      // becomes "Hi" from Lea Voss. Without a name in front, Sam Berg wrote the whole text.
      const QString name = colon > 0 ? text.left(colon) : QStringLiteral("Sam Berg");
      if (colon > 0) text = text.mid(colon + 2);
      sender = name == QStringLiteral("You") ? kMe : userNamed(name);
      // `other` writes the incoming messages further down, so it must never be the account itself.
      // When the account wrote last, Sam Berg takes that part.
      other = sender == kMe ? userNamed(QStringLiteral("Sam Berg")) : sender;
      generated.members = {member(kMe, "chatMemberStatusCreator"),
                           member(other, "chatMemberStatusMember")};
      for (const char* name : kGroupMembers)
        generated.members.push_back(member(userNamed(QString::fromUtf8(name)), "chatMemberStatusMember"));
      // This relies on the loop above having pushed the last name of kGroupMembers just before.
      generated.members.back()["status"]["@type"] = "chatMemberStatusLeft";
      // The count leaves out the member who has left: five entries give a member_count of 4.
      _groups.push_back({{"@type", "basicGroup"},
                         {"id", 1'000'000 + index},
                         {"member_count", generated.members.size() - 1},
                         {"status", {{"@type", "chatMemberStatusMember"}}},
                         {"is_active", true}});
    } else {
      // Always a new person, even if the title is already known, because the chat takes its id
      // from the person and two chats cannot share one.
      other = newUser(dialog.title);
      // In TDLib a private chat has the id of its user. privateChatOf() depends on this to find a
      // person's chat.
      chatId = other;
      type = {{"@type", "chatTypePrivate"}, {"user_id", other}};
      sender = text.startsWith(QStringLiteral("You: ")) ? kMe : other;
      // Drops the five characters of "You: ", so that "You: On my way" is shown as "On my way".
      if (sender == kMe) text = text.mid(5);
    }
    // The first chat also shows a message of every kind between the greeting and the last.
    // Earlier messages enough that every unread one is in the history.
    const int filler = std::max(0, dialog.unread - 1);
    // The samples come after the filler both in ids and in time: filler starts at date - 1800 and
    // is a second apart, the samples start at date - 1500.
    std::vector<json> samples = index == 0 ? sampleMessages(chatId, firstId + 3 + filler, other, date - 1500)
                                           : std::vector<json>{};
    // Ids from firstId are the greeting (+0), the reply (+1), filler from +3, then samples, then
    // this one. With 5 unread and no samples, filler is 4 and takes +3 to +6, and the last message
    // is +7: exactly five messages above firstId + 1, the last one read.
    const std::int64_t lastId = firstId + 3 + filler + std::int64_t(samples.size());
    generated.history = {textMessage(chatId, lastId, sender, date, text)};
    // Runs after the writer's prefix was cut off, so "You: Photo" becomes a photo as well. Only
    // the content changes; id, sender and date stay.
    if (auto media = mediaNamed(text)) generated.history.front()["content"] = std::move(*media);
    // The samples are made oldest first and the history runs newest first, hence the reversed
    // iterators. The filler loop below counts down for the same reason.
    generated.history.insert(generated.history.end(), samples.rbegin(), samples.rend());
    for (int i = filler; i > 0; --i)
      generated.history.push_back(textMessage(chatId, firstId + 2 + i, other, date - 1800 + i,
                                              QStringLiteral("Message %1").arg(i)));
    generated.history.push_back(
        textMessage(chatId, firstId + 1, kMe, date - 1800, QStringLiteral("Sounds good, talk soon.")));
    generated.history.push_back(
        textMessage(chatId, firstId, other, date - 3600, QStringLiteral("Hi! Do you have a minute?")));
    // The last message is taken from the front of the history, so the chat list and the open chat
    // agree. The read marks put the incoming filler above the inbox mark and count all the
    // account's own messages as read.
    generated.chat = {{"@type", "chat"},
                      {"id", chatId},
                      {"type", type},
                      {"title", dialog.title.toStdString()},
                      {"positions", {mainListPosition(date, index)}},
                      {"last_message", generated.history.front()},
                      {"unread_count", dialog.unread},
                      {"last_read_inbox_message_id", firstId + 1},
                      {"last_read_outbox_message_id", lastId},
                      {"unread_mention_count", 0},
                      {"notification_settings",
                       {{"@type", "chatNotificationSettings"},
                        {"use_default_mute_for", !dialog.muted},
                        {"mute_for", dialog.muted ? kMuteForever : 0}}},
                      {"permissions",
                       {{"@type", "chatPermissions"},
                        {"can_send_basic_messages", true},
                        {"can_send_photos", true},
                        {"can_send_videos", true},
                        {"can_send_documents", true}}}};
    // A private chat shows its person's photo; every other group has one of its own.
    if (!dialog.group && _users[other].contains("profile_photo")) {
      // These are the person's own file objects, so one downloadFile rule serves both the profile
      // and the chat photo.
      generated.chat["photo"] = {{"@type", "chatPhotoInfo"},
                                 {"small", _users[other]["profile_photo"]["small"]},
                                 {"big", _users[other]["profile_photo"]["big"]}};
    } else if (dialog.group && index % 2 == 0) {
      if (const auto photo = photoFile(chatId)) generated.chat["photo"] = {{"@type", "chatPhotoInfo"}, {"small", *photo}, {"big", *photo}};
    }
    // The count is what remains after the messages made above, so both together come to
    // kScriptedLongChatMessages. Only the count, the two senders and the lines go into the script,
    // not each older message.
    if (index == kScriptedLongChatIndex) {
      json lines = json::array();
      for (const char* line : kLongChatLines) lines.push_back(line);
      generated.earlier = {{"count", kScriptedLongChatMessages - int(generated.history.size())},
                           {"senders", {other, kMe}},
                           {"lines", lines}};
    }
    // Telegram holds only what is still to be sent.
    std::int64_t scheduledId = firstId + (1 << 20);
    // Scheduled ids start 1,048,576 above the chat's first id, far beyond its generated history
    // but still inside its block.
    for (const auto& scheduled : dialog.scheduled) {
      if (scheduled.minutesFromNow <= 0) continue;
      // The id moves on only for messages that are kept, so those already due leave no gap. `date`
      // is the run's time; when the message goes out is in "send_date" below.
      json message = textMessage(chatId, scheduledId++, kMe, _now, scheduled.text);
      message["scheduling_state"] = {{"@type", "messageSchedulingStateSendAtDate"},
                                     {"send_date", _now + qint64(scheduled.minutesFromNow) * 60}};
      generated.scheduled.push_back(std::move(message));
    }
    // A chat's place in this vector equals its `index`. replay() uses the place when it works out
    // a new list position.
    _chats.push_back(std::move(generated));
  }

  // Folds what the user changed in earlier runs into the chats, in order: sends, reads, mutes
  // and scheduled-message changes. Chats made while running are not replayed.
  void replay(const std::vector<json>& changes) {
    // The order matters: an edit, reschedule or deletion can only find a scheduled message that an
    // earlier line has added.
    for (const auto& change : changes) {
      // A change without a chat_id compares as null and so matches no chat.
      const auto found = std::ranges::find_if(_chats, [&](const GeneratedChat& generated) {
        return generated.chat["id"] == change.value("chat_id", json());
      });
      if (found == _chats.end()) continue;
      // The names bind to the fields of GeneratedChat by position. Reordering the struct would
      // swap their meaning here, mostly without a compile error since several share a type.
      auto& [chat, history, members, scheduled, earlier] = *found;
      const std::string type = change.value("@type", "");
      // Gives the end iterator for an unknown id, so each use has to check before it changes or
      // erases anything.
      const auto scheduledOne = [&](const json& id) {
        return std::ranges::find_if(scheduled, [&](const json& message) { return message["id"] == id; });
      };
      if (type == "message") {
        // The highest id seen, scheduled messages included. rules() hands it to the send rules as
        // "ids_after".
        _keptIdsAfter = std::max(_keptIdsAfter, change["id"].get<std::int64_t>());
        // A message with a scheduling state is still waiting, so it must not reach the history,
        // the last message or the list position.
        if (change.contains("scheduling_state")) {
          scheduled.push_back(change);
          continue;
        }
        // Goes to the front because the history is newest first. The lines below then keep the
        // chat in step: newest message, read mark, and a position by the new date that moves the
        // chat up the list.
        history.insert(history.begin(), change);
        chat["last_message"] = change;
        chat["last_read_outbox_message_id"] = change["id"];
        chat["positions"] = {mainListPosition(change["date"].get<qint64>(), int(found - _chats.begin()))};
      } else if (type == "updateChatNotificationSettings") {
        chat["notification_settings"] = change["notification_settings"];
      } else if (type == "updateChatReadInbox") {
        chat["last_read_inbox_message_id"] = change["last_read_inbox_message_id"];
        chat["unread_count"] = change["unread_count"];
      } else if (type == "editMessageText") {
        // Only scheduled messages are edited here; an id found nowhere in `scheduled` is passed
        // over. The kept request already holds a formattedText, so it replaces the old one whole.
        if (const auto message = scheduledOne(change["message_id"]); message != scheduled.end())
          (*message)["content"]["text"] = change["input_message_content"]["text"];
      } else if (type == "editMessageSchedulingState") {
        // The "scheduling_state" key must be present even when it is null, since reading a missing
        // key from a const json object is undefined.
        const auto message = scheduledOne(change["message_id"]);
        if (message == scheduled.end()) continue;
        // Without a state the message was sent at once.
        if (change["scheduling_state"].is_object())
          (*message)["scheduling_state"] = change["scheduling_state"];
        else
          scheduled.erase(message);
      } else if (type == "deleteMessages") {
        // Each id is looked up afresh because erasing invalidates iterators into the vector. Ids
        // of messages in the history match nothing here and leave it as it is.
        for (const auto& id : change["message_ids"])
          if (const auto message = scheduledOne(id); message != scheduled.end()) scheduled.erase(message);
      }
    }
  }

  // A photo, video, sticker, voice note, file, call, forward, reply and a message with
  // reactions, oldest first, a minute apart from `date`, ids from `firstId`.
  std::vector<json> sampleMessages(std::int64_t chatId, std::int64_t firstId, std::int64_t other,
                                   qint64 date) {
    std::vector<json> out;
    // Id and date follow from how many samples exist: the third gets firstId + 2 and date + 120.
    // The returned reference is only good until the next call, which may reallocate `out`, so
    // callers attach their extra fields right away.
    const auto add = [&](std::int64_t sender, json content) -> json& {
      const std::int64_t id = firstId + std::int64_t(out.size());
      json message = textMessage(chatId, id, sender, date + 60 * qint64(out.size()), QString());
      message["content"] = std::move(content);
      return out.emplace_back(std::move(message));
    };
    // If no file could be written, the message still appears, with file id 0 and no path. The
    // other samples fall back in the same way.
    const json picture = drawnFile(QStringLiteral("summit.png"), {400, 300}).value_or(file(0, QString()));
    // The photo is the first sample and so has the first id. The reply further down points at it,
    // so anything inserted before the photo would become the reply's target.
    const std::int64_t photoId = firstId;
    add(other, {{"@type", "messagePhoto"},
                {"photo", {{"sizes", {{{"type", "y"}, {"photo", picture}, {"width", 400}, {"height", 300}}}}}},
                {"caption", caption("The view from the top")}});
    const json still = drawnFile(QStringLiteral("clip_thumb.png"), {320, 240}).value_or(file(0, QString()));
    // The clip's file id lies just below the range of written files. No downloadFile rule of its
    // own exists for it, only for its still picture.
    add(kMe, {{"@type", "messageVideo"},
              {"video", {{"width", 320}, {"height", 240}, {"duration", 12}, {"video", file(kFirstPhotoFile - 1, QString())},
                         {"thumbnail", {{"@type", "thumbnail"}, {"width", 320}, {"height", 240}, {"file", still}}}}},
              {"caption", caption("")}});
    const json sticker = drawnFile(QStringLiteral("sticker.png"), {256, 256}).value_or(file(0, QString()));
    add(other, {{"@type", "messageSticker"},
                {"sticker", {{"width", 256}, {"height", 256}, {"emoji", "🏔"},
                             {"format", {{"@type", "stickerFormatWebp"}}}, {"sticker", sticker}}}});
    const json voice = writtenFile(QStringLiteral("voice.wav"), silentWav()).value_or(file(0, QString()));
    add(other, {{"@type", "messageVoiceNote"}, {"voice_note", {{"duration", 1}, {"voice", voice}}}});
    // The bytes are filler, not a real PDF. The size is set by hand on the next line because
    // file() leaves it at 0.
    json document = writtenFile(QStringLiteral("Trip plan.pdf"), QByteArray(48'213, 'x')).value_or(file(0, QString()));
    document["size"] = 48'213;
    add(kMe, {{"@type", "messageDocument"},
              {"document", {{"file_name", "Trip plan.pdf"}, {"document", document}}},
              {"caption", caption("")}});
    add(other, {{"@type", "messageCall"}, {"duration", 75}, {"is_video", false},
                {"discard_reason", {{"@type", "callDiscardReasonHungUp"}}}});
    // Forwarded a day (86,400 seconds) after it was first posted, by a sender known only by name.
    add(other, {{"@type", "messageText"}, {"text", caption("Trail report: the north ridge is open again.")}})
        ["forward_info"] = {{"@type", "messageForwardInfo"},
                            {"origin", {{"@type", "messageOriginHiddenUser"}, {"sender_name", "Trail Weekly"}}},
                            {"date", date - 86'400}};
    add(other, {{"@type", "messageText"}, {"text", caption("Where was that taken?")}})["reply_to"] = {
        {"@type", "messageReplyToMessage"}, {"chat_id", chatId}, {"message_id", photoId}};
    // The flag and the senders have to agree: the account is among the two who sent the heart, so
    // that one is chosen, and it is absent from the thumbs-up.
    add(kMe, {{"@type", "messageText"}, {"text", caption("Up on the ridge, on Saturday.")}})["interaction_info"] = {
        {"@type", "messageInteractionInfo"},
        {"view_count", 0},
        {"forward_count", 0},
        {"reactions",
         {{"@type", "messageReactions"},
          {"reactions", {reaction("❤️", {userSender(other), userSender(kMe)}, true), reaction("👍", {userSender(other)}, false)}}}}};
    return out;
  }

  // The content of a last message the seed names by its kind ("Photo", "Voice message", a file),
  // as Telegram sends it: without a minithumbnail, so the chat list leads it with its kind's icon.
  std::optional<json> mediaNamed(const QString& preview) {
    // The preview has to match to the letter; "Photo!" or "photo" gives no media and stays a text
    // message.
    if (preview == QStringLiteral("Photo")) {
      const json picture =
          drawnFile(QStringLiteral("photo.png"), {640, 480}).value_or(file(0, QString()));
      return json{
          {"@type", "messagePhoto"},
          {"photo",
           {{"@type", "photo"},
            {"sizes", {{{"type", "y"}, {"photo", picture}, {"width", 640}, {"height", 480}}}}}},
          {"caption", caption("")}};
    }
    if (preview == QStringLiteral("Voice message")) {
      // The same name is written again for each such chat. The path and bytes stay the same, while
      // every write gets a file id of its own.
      const json voice =
          writtenFile(QStringLiteral("voice.wav"), silentWav()).value_or(file(0, QString()));
      return json{
          {"@type", "messageVoiceNote"},
          {"voice_note",
           {{"@type", "voiceNote"}, {"duration", 1}, {"mime_type", "audio/wav"}, {"voice", voice}}},
          {"caption", caption("")},
          {"is_listened", false}};
    }
    if (preview == QStringLiteral("The invoice is attached")) {
      json document = writtenFile(QStringLiteral("Invoice.pdf"), QByteArray(23'405, 'x'))
                          .value_or(file(0, QString()));
      document["size"] = 23'405;
      return json{{"@type", "messageDocument"},
                  {"document",
                   {{"@type", "document"},
                    {"file_name", "Invoice.pdf"},
                    {"mime_type", "application/pdf"},
                    {"document", document}}},
                  {"caption", caption("The invoice is attached")}};
    }
    return std::nullopt;
  }

  // A picture written under the files folder, and its TDLib file; none without a folder.
  std::optional<json> drawnFile(const QString& name, QSize size) {
    // A new QImage holds undefined pixels; the gradient below fills all of it before the mountain
    // is drawn on top.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(120, 170, 220));
    sky.setColorAt(1, QColor(230, 200, 160));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(70, 90, 110));
    painter.setPen(Qt::NoPen);
    // A triangle on the bottom edge that scales with the picture: at 400 by 300 its peak is at
    // (180, 90).
    painter.drawPolygon(QPolygonF({QPointF(0, size.height()), QPointF(size.width() * 0.45, size.height() * 0.3),
                                   QPointF(size.width(), size.height())}));
    // Painting has to be finished before the image is read for encoding.
    painter.end();
    return writtenFile(name, core::pngBytes(image));
  }

  // Registers a file only after it was written completely, so a failure uses up no id. The result
  // has no path yet; the client learns it from the downloadFile rule that rules() makes from
  // `_photos`.
  std::optional<json> writtenFile(const QString& name, const QByteArray& bytes) {
    if (_photosFolder.isEmpty()) return std::nullopt;
    const std::int64_t id = kFirstPhotoFile + std::int64_t(_photos.size());
    const QString path = QDir(_photosFolder).filePath(name);
    QFile out(path);
    // The folder must exist before the file can be opened, and the conditions run in that order.
    // Comparing the count also catches a partial write.
    if (!QDir().mkpath(_photosFolder) || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
      return std::nullopt;
    _photos[id] = path;
    return file(id, QString());
  }

  // The order of lines is the shared rules, the signed-in rule if wanted, the sign-in rules, then
  // the account. dump() without indentation keeps each rule on one line, which the line-based
  // format needs.
  QString script(bool signIn) const {
    QStringList lines{scriptFile("common")};
    if (!signIn) {
      // Every client finds the account signed in, as TDLib's database keeps it, until a log-out;
      // the next client signs in again.
      lines << QString::fromStdString(
          json{{"on", {{"@type", "setTdlibParameters"}}},
               {"repeat", true},
               {"until", {{"@type", "logOut"}}},
               {"answer", {{"@type", "ok"}}},
               {"emit",
                {{{"@type", "updateAuthorizationState"},
                  {"authorization_state", {{"@type", "authorizationStateReady"}}}}}}}
              .dump());
    }
    // Added even for an account that starts signed in, since the rule above ends at a log-out and
    // the sign-in steps are needed after that.
    lines << scriptFile("sign_in");
    for (const json& line : rules()) lines << QString::fromStdString(line.dump());
    return lines.join(u'\n');
  }

 private:
  // Group members of one name are one person; each private chat has a person of its own.
  std::int64_t userNamed(const QString& name) {
    if (const auto it = _idsByName.find(name); it != _idsByName.end()) return it->second;
    return newUser(name);
  }
  std::int64_t newUser(const QString& name) {
    // Unique as long as people are only added to the map, never removed. The size is read before
    // the new entry goes in.
    const std::int64_t id = 2000 + std::int64_t(_users.size());
    // Keeps the first person of a name. A group member called like an earlier private chat's
    // person is therefore that same person.
    _idsByName.try_emplace(name, id);
    _users[id] = user(id, name);
    // Usernames are unique: a second person of one name gets their id after it.
    auto& usernames = _users[id]["usernames"];
    // The insertion fails when the name is taken. A second Sam Berg with id 2007 becomes
    // sam_berg_2007.
    if (!_usernames.insert(usernames["editable_username"].get<std::string>()).second) {
      const std::string unique =
          usernames["editable_username"].get<std::string>() + "_" + std::to_string(id);
      usernames["editable_username"] = unique;
      usernames["active_usernames"] = {unique};
    }
    // Only even ids get a photo, so people with and without one both occur. add() checks for the
    // field, which is also missing when no file could be written.
    if (id % 2 == 0) {
      if (const auto photo = photoFile(id))
        _users[id]["profile_photo"] = {{"@type", "profilePhoto"}, {"id", std::to_string(id)}, {"small", *photo}, {"big", *photo}};
    }
    return id;
  }

  // A picture drawn for `owner` under the photos folder, and its TDLib file; none without a
  // folder.
  std::optional<json> photoFile(std::int64_t owner) {
    if (_photosFolder.isEmpty()) return std::nullopt;
    // Shares its numbering with writtenFile(), since both register in `_photos`. The id also names
    // the picture, so each owner gets a separate file.
    const std::int64_t id = kFirstPhotoFile + std::int64_t(_photos.size());
    const QString path = QDir(_photosFolder).filePath(QStringLiteral("%1.png").arg(id));
    QImage image(160, 160, QImage::Format_RGB32);
    QPainter painter(&image);
    // Group owners are negative and % keeps the sign, so 360 is added before the second %. Owner
    // -1000002 leaves -294 and ends at hue 66; owner 2002 gives 134.
    const int hue = int((owner * 47) % 360 + 360) % 360;
    QLinearGradient gradient(0, 0, 160, 160);
    gradient.setColorAt(0, QColor::fromHsv(hue, 120, 235));
    gradient.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 150));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(80, 64), 30, 30);
    // Reaches below the picture's edge (104 + 90 is more than 160), so only its upper part shows,
    // like shoulders under the circle.
    painter.drawEllipse(QRectF(30, 104, 100, 90));
    painter.end();
    if (!QDir().mkpath(_photosFolder) || !core::savePng(image, path)) return std::nullopt;
    _photos[id] = path;
    return file(id, QString());
  }

  // Rules for one chat, file or person stand before the general rule for the same request. Keep
  // that order when adding one, so that the general rule stays the fallback.
  std::vector<json> rules() const {
    std::vector<json> out;
    out.push_back(rule({{"@type", "getMe"}}, _users.at(kMe)));
    // The account's own id comes first, then all users, then the groups, so whoever the chats
    // refer to is announced too.
    json loaded = json::array({{{"@type", "updateOption"},
                                {"name", "my_id"},
                                {"value", {{"@type", "optionValueInteger"}, {"value", kMe}}}}});
    for (const auto& [id, person] : _users) loaded.push_back({{"@type", "updateUser"}, {"user", person}});
    for (const auto& group : _groups)
      loaded.push_back({{"@type", "updateBasicGroup"}, {"basic_group", group}});
    // Every load gives the whole list again, as the chats stand, as TDLib does for a new client.
    json chats = json::array();
    for (const auto& generated : _chats) chats.push_back(generated.chat);
    out.push_back({{"on", {{"@type", "loadChats"}}}, {"reply", "chatList"}, {"emit", loaded}, {"chats", chats}, {"repeat", true}});
    // The seed's scheduled messages still due, then those of the user's changes.
    json scheduled = json::array();
    // One list for all chats; each message carries its own chat_id to tell them apart.
    for (const auto& generated : _chats)
      for (const auto& message : generated.scheduled) scheduled.push_back(message);
    out.push_back({{"on", {{"@type", "getChatScheduledMessages"}}}, {"reply", "scheduledMessages"}, {"messages", scheduled}, {"repeat", true}});
    // These are the three requests on scheduled messages that replay() understands, so they are
    // kept for the next run.
    for (const char* type : {"editMessageText", "editMessageSchedulingState", "deleteMessages"})
      out.push_back(kept({{"on", {{"@type", type}}}, {"reply", "scheduleChange"}, {"repeat", true}}));
    out.push_back({{"on", {{"@type", "getMessage"}}}, {"reply", "chatMessage"}, {"repeat", true}});
    for (const auto& generated : _chats) {
      const json chatId = generated.chat["id"];
      json history = {{"on", {{"@type", "getChatHistory"}, {"chat_id", chatId}}},
                      {"reply", "chatHistory"},
                      {"messages", generated.history},
                      {"user_id", kMe},
                      {"repeat", true}};
      if (!generated.earlier.is_null()) history["earlier"] = generated.earlier;
      out.push_back(std::move(history));
      // Private chats have no members and need no group info.
      if (generated.members.empty()) continue;
      out.push_back(rule({{"@type", "getBasicGroupFullInfo"}, {"basic_group_id", -chatId.get<std::int64_t>()}},
                         {{"@type", "basicGroupFullInfo"}, {"description", ""}, {"creator_user_id", kMe}, {"members", generated.members}}));
    }
    // Here the path is filled in, which marks the file as downloaded.
    for (const auto& [id, path] : _photos)
      out.push_back(rule({{"@type", "downloadFile"}, {"file_id", id}}, file(id, path)));
    // The files of the user's sends, this run's and those replayed.
    out.push_back({{"on", {{"@type", "downloadFile"}}}, {"reply", "localFile"}, {"repeat", true}});
    out.push_back(rule({{"@type", "getUserFullInfo"}},
                       {{"@type", "userFullInfo"}, {"bio", {{"@type", "formattedText"}, {"text", "Out hiking most weekends."}, {"entities", json::array()}}}}));
    // The fallback for chats without a history rule above, such as those made for a look-up: an
    // empty history.
    out.push_back(rule({{"@type", "getChatHistory"}}, {{"@type", "messages"}, {"total_count", 0}, {"messages", json::array()}}));
    for (const auto& [id, person] : _users) out.push_back(rule({{"@type", "getUser"}, {"user_id", id}}, person));
    for (const auto& group : _groups) out.push_back(rule({{"@type", "getBasicGroup"}, {"basic_group_id", group["id"]}}, group));
    json titles = json::array();
    for (const auto& generated : _chats)
      titles.push_back({{"id", generated.chat["id"]}, {"title", generated.chat["title"]}});
    out.push_back({{"on", {{"@type", "searchChats"}}},
                   {"reply", "searchChats"},
                   {"chats", titles},
                   {"repeat", true}});
    for (const json& line : lookUpRules()) out.push_back(line);
    // After the look-ups' chats, which the list does not hold.
    out.push_back({{"on", {{"@type", "getChat"}}}, {"reply", "chat"}, {"repeat", true}});
    out.push_back(rule({{"@type", "registerDevice"}}, {{"@type", "pushReceiverId"}, {"id", 1}}));
    out.push_back(rule({{"@type", "getScopeNotificationSettings"}},
                       {{"@type", "scopeNotificationSettings"}, {"mute_for", 0}, {"sound_id", "0"}, {"show_preview", true},
                        {"use_default_mute_stories", true}, {"mute_stories", false}, {"story_sound_id", "0"},
                        {"show_story_sender", true}, {"disable_pinned_message_notifications", false},
                        {"disable_mention_notifications", false}}));
    json reactions = json::array();
    for (const char* emoji : {"👍", "❤️", "🔥", "😂", "😮", "🙏"})
      reactions.push_back({{"@type", "availableReaction"},
                           {"type", {{"@type", "reactionTypeEmoji"}, {"emoji", emoji}}},
                           {"needs_premium", false}});
    out.push_back(rule({{"@type", "getMessageAvailableReactions"}},
                       {{"@type", "availableReactions"}, {"top_reactions", reactions},
                        {"recent_reactions", json::array()}, {"popular_reactions", json::array()},
                        {"allow_custom_emoji", false}, {"are_tags", false}}));
    // By now replay() has run, so "ids_after" covers the sends of earlier runs; it is 0 when there
    // were none.
    for (const char* type : {"sendMessage", "sendMessageAlbum"})
      out.push_back(kept({{"on", {{"@type", type}}}, {"reply", "sentMessage"}, {"user_id", kMe}, {"delay_ms", kSendDelayMs},
                          {"ids_after", _keptIdsAfter}, {"repeat", true}}));
    out.push_back(kept({{"on", {{"@type", "setChatNotificationSettings"}}}, {"reply", "chatNotificationSettings"}, {"repeat", true}}));
    out.push_back(kept({{"on", {{"@type", "viewMessages"}}}, {"reply", "chatRead"}, {"repeat", true}}));
    // Merely acknowledged and not kept, so drafts and reactions do not carry over into the next
    // run.
    for (const char* type : {"openChat", "closeChat", "setChatDraftMessage", "addMessageReaction", "removeMessageReaction"})
      out.push_back(rule({{"@type", type}}, {{"@type", "ok"}}));
    return out;
  }

  // `line`, whose changes go to the changes file when there is one.
  json kept(json line) const {
    // Without a changes file the rule still works, but nothing is recorded for a later replay.
    if (!_changesFile.isEmpty()) line["keep"] = _changesFile.toStdString();
    return line;
  }

  // Every person is found by username and by phone number, however written, and has a private
  // chat to create: the listed one, else one made for them. Unknown ones fail at once, as
  // Telegram's errors. A new basic group joins the main list.
  std::vector<json> lookUpRules() const {
    std::vector<json> out;
    json people = json::array();
    for (const auto& [id, person] : _users) {
      if (id == kMe) continue;
      people.push_back(person);
      // Taken after the replay, so a listed chat comes with the user's earlier changes.
      json chat = privateChatOf(id);
      out.push_back(rule(
          {{"@type", "searchPublicChat"}, {"username", person["usernames"]["editable_username"]}},
          chat));
      out.push_back(rule({{"@type", "createPrivateChat"}, {"user_id", id}}, chat));
      // An empty position list marks a chat that is not in the main list. It needs its own getChat
      // rule, ahead of the general one.
      if (chat["positions"].empty())
        out.push_back(rule({{"@type", "getChat"}, {"chat_id", id}}, chat));
    }
    // Has to follow the rules for known usernames above, or it would stand in front of them.
    out.push_back(rule({{"@type", "searchPublicChat"}},
                       {{"@type", "error"}, {"code", 400}, {"message", "USERNAME_NOT_OCCUPIED"}}));
    out.push_back({{"on", {{"@type", "searchUserByPhoneNumber"}}},
                   {"reply", "userByPhoneNumber"},
                   {"users", people},
                   {"repeat", true}});
    out.push_back({{"on", {{"@type", "createNewBasicGroupChat"}}},
                   {"reply", "newBasicGroupChat"},
                   {"user_id", kMe},
                   {"repeat", true}});
    return out;
  }

  // Group chats have negative ids, so comparing with a user id can only find a private chat. The
  // fallback leaves "positions" empty, which lookUpRules() tests for.
  json privateChatOf(std::int64_t userId) const {
    for (const auto& generated : _chats)
      if (generated.chat["id"] == userId) return generated.chat;
    const json& person = _users.at(userId);
    return {
        {"@type", "chat"},
        {"id", userId},
        {"type", {{"@type", "chatTypePrivate"}, {"user_id", userId}}},
        {"title", QString::fromStdString(person["first_name"].get<std::string>() + " " +
                                         person["last_name"].get<std::string>())
                      .trimmed()
                      .toStdString()},
        {"positions", json::array()},
        {"unread_count", 0},
        {"last_read_inbox_message_id", 0},
        {"last_read_outbox_message_id", 0},
        {"notification_settings",
         {{"@type", "chatNotificationSettings"}, {"use_default_mute_for", true}, {"mute_for", 0}}},
        {"permissions", {{"@type", "chatPermissions"}, {"can_send_basic_messages", true}}}};
  }

  qint64 _now;
  QString _photosFolder;
  QString _changesFile;
  std::int64_t _keptIdsAfter = 0;  // the newest id of a message sent in an earlier run
  // Holds every written file by id, documents and sound included, not just photos. Its size gives
  // the next id, so entries must not be removed.
  std::map<std::int64_t, QString> _photos;
  std::map<std::int64_t, json> _users;
  // The first person of each name, for finding group members again.
  std::map<QString, std::int64_t> _idsByName;
  std::set<std::string> _usernames;
  std::vector<json> _groups;
  // In the order added, so a chat's place is its index.
  std::vector<GeneratedChat> _chats;
};

}  // namespace

QString scriptedAccount(const std::vector<SeedDialog>& seed, bool signIn,
                        const QString& photosFolder, const ScriptedAccountState& state) {
  // Dates count from the recorded start in `state`, not from a clock read here.
  Generator generator(state.started.toSecsSinceEpoch(), photosFolder, state.changesFile);
  int index = 0;
  for (const auto& dialog : seed) {
    // Only Telegram dialogs advance the index, so chats are numbered without gaps whatever else
    // the seed holds between them.
    if (dialog.messenger == core::MessengerId::telegram) generator.add(dialog, index++);
  }
  // Runs after all dialogs are added, because a change for a chat that does not exist yet would be
  // skipped.
  if (!state.changesFile.isEmpty()) generator.replay(keptLines(state.changesFile));
  return generator.script(signIn);
}

bool playScript(const QString& libraryPath, const QString& script) {
  // QLibrary does not unload in its destructor, so the library and the script given to it stay
  // loaded after this returns.
  QLibrary library(libraryPath);
  using Play = int (*)(const char*);
  // Resolving loads the library if needed and gives null when the library or the function is not
  // found; the result is then false.
  const auto play = reinterpret_cast<Play>(library.resolve("fake_tdjson_play"));
  // The UTF-8 buffer is a temporary, so the pointer is valid only during the call. A return value
  // of 0 counts as success.
  return play && play(script.toUtf8().constData()) == 0;
}

}  // namespace lumra::testing
