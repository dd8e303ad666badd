/*
 * Turns the seed's WhatsApp dialogs into the JSON account that the fake page plays.
 * `whatsappAccount` feeds them in order to an `AccountBuilder`, whose `add` works out who wrote
 * the preview, lays a short history before it and appends the chat. Along the way the builder
 * collects the people it meets, and `account` joins them with the chats at the end. Every time is
 * reckoned back from the one `now` given to the builder, so equal input gives an equal account.
 */
#include "testing/local_run/whatsapp_account.h"

#include <QImage>
#include <algorithm>
#include <map>
#include <optional>

#include "core/utils/png_writing.h"
#include "testing/local_run/silent_wav.h"

namespace lumra::testing {

namespace {

using nlohmann::json;

constexpr auto kMe = "4917600000000@c.us";
const QString kOtherMember = QStringLiteral("Sam Berg");
const char* const kUnreadLines[] = {"Are you there?", "Ping me when you can", "Quick question",
                                    "Just saw this", "Any news?"};

std::string utf8(const QString& text) {
  return text.toStdString();
}

// A small picture for the chats' photos.
std::string photoBase64() {
  QImage image(96, 64, QImage::Format_RGB32);
  image.fill(QColor(0x3a, 0x8d, 0x6e));
  return core::pngBytes(image).toBase64().toStdString();
}

// The media of a last message the seed names by its kind ("Video", "Voice message"), as the
// page's addMedia takes it; none for a text. A video's bytes are no video: its still shows.
std::optional<json> mediaNamed(const QString& preview, const std::string& photo) {
  // Only an exact match counts, so "Photo of us" stays a text. `add` strips the writer first:
  // "Anna: Video" arrives here as "Video".
  if (preview == QStringLiteral("Photo"))
    return json{{"mimetype", "image/png"}, {"filename", "photo.png"}, {"base64", photo}};
  if (preview == QStringLiteral("Video"))
    return json{{"mimetype", "video/mp4"},
                {"type", "video"},
                {"filename", "clip.mp4"},
                {"base64", photo},
                {"thumbnail", photo}};
  if (preview == QStringLiteral("Sticker"))
    return json{{"mimetype", "image/png"}, {"type", "sticker"}, {"base64", photo}};
  if (preview == QStringLiteral("Voice message"))
    return json{{"mimetype", "audio/wav"},
                {"type", "ptt"},
                {"base64", silentWav().toBase64().toStdString()}};
  return std::nullopt;
}

class AccountBuilder {
 public:
  explicit AccountBuilder(qint64 now) : _now(now) {}

  void add(const SeedDialog& dialog, int index) {
    // The time of the last message; the rest of the history is placed before it.
    const qint64 t = _now - qint64(dialog.minutesAgo) * 60;
    QString text = dialog.preview;
    std::string chatId;
    std::string other;
    std::optional<std::string> lastAuthor;  // none: the user wrote it
    json members = json::array();
    if (dialog.group) {
      chatId = "1203630" + std::to_string(100000 + index) + "@g.us";
      // "Name: text" names the member who wrote it.
      const auto colon = text.indexOf(QStringLiteral(": "));
      const QString name = colon > 0 ? text.left(colon) : kOtherMember;
      if (colon > 0) text = text.mid(colon + 2);
      other = personNamed(name == QStringLiteral("You") ? kOtherMember : name);
      if (name != QStringLiteral("You")) lastAuthor = other;
      members = json::array({kMe, other});
      if (other != personNamed(kOtherMember)) members.push_back(personNamed(kOtherMember));
    } else {
      other = newPerson(dialog.title);
      chatId = other;
      if (text.startsWith(QStringLiteral("You: ")))
        text = text.mid(5);
      else
        lastAuthor = other;
    }
    // Builds the fields that all messages share. No author means that the user sent it; an author
    // is named only in a group, since in a personal chat the chat itself tells who wrote. Ids join
    // the chat's index and the suffix, as in "S2A", and so differ between chats.
    const auto message = [&](const char* suffix, qint64 at, std::optional<std::string> author) {
      json fields = {{"id", "S" + std::to_string(index) + suffix}, {"t", at}, {"fromMe", !author}};
      if (author && dialog.group) fields["author"] = *author;
      return fields;
    };
    json greeting = message("A", t - 3600, other);
    greeting["body"] = "Hi! Do you have a minute?";
    json reply = message("B", t - 3000, std::nullopt);
    reply["body"] = "Sure, what's up?";
    // The quoted message's key: "false" because the greeting is not from the user, then its chat
    // and its id.
    reply["quoted"] = "false_" + chatId + "_" + greeting["id"].get<std::string>();
    json photo = message("C", t - 2400, other);
    photo["media"] = {{"mimetype", "image/png"}, {"filename", "photo.png"}, {"base64", _photo}};
    photo["reactions"] = json::array({{{"emoji", "👍"}, {"sender", kMe}}});
    json messages = json::array({greeting, reply, photo});
    // The unread messages are the newest, all of them there to read.
    const int unreadBeforeLast = std::max(0, dialog.unread - (lastAuthor ? 1 : 0));
    // An incoming last message is itself one of the unread. With 3 unread, 2 go before it, at 1600
    // and 800 seconds before `t`; if the user wrote the last one, all 3 do, at 1800, 1200 and 600.
    // Counting `i` down keeps them oldest first.
    for (int i = unreadBeforeLast; i > 0; --i) {
      // Between the photo and the last message.
      const qint64 at = t - qint64(i) * 2400 / (unreadBeforeLast + 1);
      json unread = message(("U" + std::to_string(i)).c_str(), at, other);
      unread["body"] = kUnreadLines[i % std::size(kUnreadLines)];
      messages.push_back(std::move(unread));
    }
    json last = message("D", t, lastAuthor);
    if (auto media = mediaNamed(text, _photo))
      last["media"] = std::move(*media);
    else
      last["body"] = utf8(text);
    messages.push_back(std::move(last));

    json chat = {{"id", chatId},
                 {"title", utf8(dialog.title)},
                 {"unreadCount", dialog.unread},
                 {"muteExpiration", dialog.muted ? -1 : 0}};
    if (dialog.group) chat["members"] = members;
    // The first chat is a long one, whose older messages the page makes as they are paged in.
    if (index == 0 && messages.size() < kLongChatMessages)
      chat["earlier"] = {{"count", kLongChatMessages - messages.size()}};
    // Moved only now, as `earlier` above needs the size: a first chat with 6 messages here leaves
    // 9994 to the page.
    chat["messages"] = std::move(messages);
    _chats.push_back(std::move(chat));
  }

  json account() const {
    json contacts = json::array();
    for (const auto& [id, name] : _contacts) contacts.push_back({{"id", id}, {"name", utf8(name)}});
    return {{"me", kMe}, {"contacts", contacts}, {"chats", _chats}};
  }

 private:
  // Members of one name are one person; each personal chat has a person of its own.
  std::string personNamed(const QString& name) {
    // A group member named like the title of a personal chat added earlier is that chat's person.
    if (const auto it = _idsByName.find(name); it != _idsByName.end()) return it->second;
    return newPerson(name);
  }
  std::string newPerson(const QString& name) {
    const auto id = "49151" + std::to_string(1'000'000 + _contacts.size()) + "@c.us";
    // Keeps the first person of a name: two personal chats with one title get two contacts, and a
    // later group member of that name resolves to the first.
    _idsByName.try_emplace(name, id);
    _contacts.emplace_back(id, name);
    return id;
  }

  qint64 _now;
  std::string _photo = photoBase64();
  std::map<QString, std::string> _idsByName;
  std::vector<std::pair<std::string, QString>> _contacts;
  json _chats = json::array();
};

}  // namespace

nlohmann::json whatsappAccount(const std::vector<SeedDialog>& seed, const QDateTime& now) {
  AccountBuilder builder(now.toSecsSinceEpoch());
  int index = 0;
  for (const auto& dialog : seed) {
    // The index counts WhatsApp dialogs alone, so the long chat is the first of these wherever it
    // stands in the seed.
    if (dialog.messenger == core::MessengerId::whatsapp) builder.add(dialog, index++);
  }
  return builder.account();
}

}  // namespace lumra::testing
