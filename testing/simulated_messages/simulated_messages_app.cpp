/*
 * Plays the Messages app over a fixture database. Links, actions, attribute writes and key events
 * change a SimulatedMessagesState inside _state.update, and reads build a new element tree from
 * that state and the database. Whatever the app would write goes as JSON through store, which
 * either hands it to apply at once or appends it to the held list until save. Helpers that take a
 * state reference work on the state of the update already under way, and a chat must be stored
 * before the messages that name it.
 */
#include "testing/simulated_messages/simulated_messages_app.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>
#include <set>

#include "imessage/models/attributed_body_decoder.h"
#include "testing/simulated_messages/simulated_messages_tree.h"

namespace lumra::testing {

namespace {

constexpr char kMessageLink[] = "sms://open?message-guid=";
constexpr char kComposeLink[] = "imessage:open?addresses=";
constexpr char kBody[] = "&body=";
constexpr quint16 kReturn = 36;
constexpr quint16 kEscape = 53;
constexpr int kStandardTapbacks = 6;  // after them come the custom emoji, all kind 6
// A reaction's type is one of these codes plus its kind: 2003 places "Ha ha!", the entry at index
// 3, and 3003 takes it away.
constexpr int kAddCode = 2000;
constexpr int kRemoveCode = 3000;

qint64 now() {
  return QDateTime::currentMSecsSinceEpoch();
}

void record(SimulatedMessagesState& state, const QString& call, const QString& detail) {
  state.calls.push_back({now(), call, detail});
}

QString decode(const QString& part) {
  return QUrl::fromPercentEncoding(part.toUtf8());
}

QStringList messageActions() {
  return QStringList{QStringLiteral("AXShowMenu")} + SimulatedMessagesApp::tapbackActions() +
         QStringList{QStringLiteral("Reply")};
}

using nlohmann::json;

// chatForRecipients spells the group style out as 43 in its SQL, so both must change together.
constexpr int kOneToOneStyle = 45;
constexpr int kGroupStyle = 43;

std::string newGuid() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// The keys are the ones apply reads back, and "addresses" is what marks a write as a chat there.
// Every address becomes a handle on the one service given.
json chatWrite(const QString& guid, int style, const QString& identifier,
               const QStringList& addresses, const QString& service = QStringLiteral("iMessage")) {
  json list = json::array();
  for (const auto& address : addresses) list.push_back(address.toStdString());
  return {{"chat", guid.toStdString()},
          {"style", style},
          {"identifier", identifier.toStdString()},
          {"service", service.toStdString()},
          {"addresses", list}};
}

// Indexed by kind, so the order must match the first six entries of tapbackActions.
const char* const kTapbackVerbs[] = {"Loved",      "Liked",      "Disliked",
                                     "Laughed at", "Emphasized", "Questioned"};

}  // namespace

const QStringList& SimulatedMessagesApp::tapbackActions() {
  // The index of an action is its kind, capped at 6: "Question mark" gives 5, while the last
  // entry, at index 10, gives 6. Moving an entry changes the rows that react writes.
  static const QStringList actions = {
      "Heart",  "Thumbs up", "Thumbs down", "Ha ha!", "Exclamation mark", "Question mark", "😍",
      "❤️", "😂",         "😒",           "👌"};
  return actions;
}

SimulatedMessagesApp::SimulatedMessagesApp(const QString& chatDb)
    : _fixture(chatDb.toStdString()), _state(SimulatedMessagesStateFile::besideDatabase(chatDb)) {}

// Quitting also gives up the front, which keeps the rule that a frontmost app is running. Starting
// it again does not bring it forward.
void SimulatedMessagesApp::setRunning(bool running) {
  _state.update([&](SimulatedMessagesState& s) {
    s.running = running;
    s.frontmost = s.frontmost && running;
  });
}

void SimulatedMessagesApp::setFrontmost(bool frontmost) {
  _state.update([&](SimulatedMessagesState& s) { s.frontmost = frontmost && s.running; });
}

void SimulatedMessagesApp::setSelectLatency(int milliseconds) {
  _state.update([&](SimulatedMessagesState& s) { s.selectLatencyMs = milliseconds; });
}

// Failures are looked up and not used up, so an injected one keeps applying to later calls that
// check for it.
void SimulatedMessagesApp::inject(SimulatedFailure failure) {
  _state.update([&](SimulatedMessagesState& s) { s.failures.push_back(failure); });
}

// The methods here leave at most one of openChat and compose set, so opening a chat drops the new
// conversation, along with the thread and the selection. The text in the field stays.
void SimulatedMessagesApp::openChat(const QString& chatGuid) {
  _state.update([&](SimulatedMessagesState& s) {
    s.openChat = chatGuid;
    s.compose.reset();
    s.threadGuid.reset();
    s.selectedGuid.reset();
  });
}

SimulatedElement SimulatedMessagesApp::tree() {
  return buildMessagesTree(_state.read(), _fixture.writer(), messageActions(), now());
}

std::vector<platform::RunningApplication> SimulatedMessagesApp::runningApplications() {
  std::vector<platform::RunningApplication> apps = {{QStringLiteral("com.apple.finder"), 101},
                                                    {std::nullopt, 102}};
  if (_state.read().running) apps.push_back({QString::fromLatin1(kBundleId), kProcessId});
  return apps;
}

std::optional<QString> SimulatedMessagesApp::frontmostApplication() {
  const auto s = _state.read();
  if (s.running && s.frontmost) return QString::fromLatin1(kBundleId);
  return QStringLiteral("com.velmonta.lumra");
}

// The link is taken fully encoded because openLink looks for the commas and "&body=" before it
// decodes. True means the link was accepted: with the app not running it is still recorded, but
// nothing opens.
bool SimulatedMessagesApp::openUrl(const QUrl& url) {
  const auto link = url.toString(QUrl::FullyEncoded);
  return _state.update([&](SimulatedMessagesState& s) {
    if (s.fails(SimulatedFailure::refuseLinks)) {
      record(s, QStringLiteral("openUrl refused"), link);
      return false;
    }
    record(s, QStringLiteral("openUrl"), link);
    openLink(s, link);
    return true;
  });
}

QCoro::Task<platform::ProcessResult> SimulatedMessagesApp::run(QString program,
                                                               QStringList arguments) {
  co_return runOpenCommand(program, arguments);
}

// A wrong number of arguments fails like an unknown program. Unlike openUrl, this way does not
// look at refuseLinks, so a test can have links refused there and still open them here.
platform::ProcessResult SimulatedMessagesApp::runOpenCommand(const QString& program,
                                                             const QStringList& arguments) {
  if (program != QLatin1String("/usr/bin/open") || arguments.size() != 1)
    throw platform::ProcessStartError("No such program: " + program.toStdString());
  _state.update([&](SimulatedMessagesState& s) {
    record(s, QStringLiteral("open"), arguments.first());
    openLink(s, arguments.first());
  });
  return {};
}

// Messages only follows links while it runs; a link to an unknown message shows nothing.
void SimulatedMessagesApp::openLink(SimulatedMessagesState& s, const QString& link) {
  if (!s.running) return;
  if (!s.fails(SimulatedFailure::staysBehind)) s.frontmost = true;
  // These go before the link is examined, so a link to an unknown message still closes the menu
  // and clears the thread and selection, while the open chat stays.
  s.menuOpen = false;
  s.threadGuid.reset();
  s.selectedGuid.reset();
  if (link.startsWith(QLatin1String(kMessageLink))) {
    const auto guid = decode(link.mid(static_cast<qsizetype>(std::strlen(kMessageLink))));
    auto chat = _fixture.writer().query(
        "SELECT c.guid FROM chat c JOIN chat_message_join j ON j.chat_id = c.ROWID "
        "JOIN message m ON m.ROWID = j.message_id WHERE m.guid = ? LIMIT 1",
        guid);
    if (!chat.step()) return;
    s.openChat = chat.get<QString>(0);
    s.compose.reset();
    s.selectedGuid = guid;
    // The selection counts from this moment on: a link opened at 1000 with a latency of 300
    // selects from 1300.
    s.selectedFromMs = now() + s.selectLatencyMs;
  } else if (link.startsWith(QLatin1String(kComposeLink))) {
    const auto rest = link.mid(static_cast<qsizetype>(std::strlen(kComposeLink)));
    // Splitting comes before decoding, so an encoded comma or ampersand stays part of its value.
    // "ann,%2B123&body=Hi%20you" gives the addresses ann and +123 and the text "Hi you"; without
    // "&body=" the field is emptied.
    const auto bodyAt = rest.indexOf(QLatin1String(kBody));
    const auto addressPart = bodyAt < 0 ? rest : rest.left(bodyAt);
    QStringList addresses;
    for (const auto& address : addressPart.split(QLatin1Char(','), Qt::SkipEmptyParts))
      addresses << decode(address);
    s.compose = addresses;
    s.openChat.reset();
    s.fieldText = bodyAt < 0 ? QString() : decode(rest.mid(bodyAt + std::strlen(kBody)));
  }
}

platform::AXElementRef SimulatedMessagesApp::applicationElement(qint64 processIdentifier) {
  if (processIdentifier == kProcessId) return {QStringLiteral("app")};
  return {QStringLiteral("process:") + QString::number(processIdentifier)};
}

platform::AXAttributeRead SimulatedMessagesApp::copyAttributeValue(
    const platform::AXElementRef& element, const QString& attribute) {
  if (!_state.read().running) return {platform::ax_error::cannotComplete};
  return readSimulatedAttribute(tree(), element, attribute);
}

platform::AXActionNames SimulatedMessagesApp::copyActionNames(
    const platform::AXElementRef& element) {
  const auto s = _state.read();
  if (!s.running) return {platform::ax_error::cannotComplete};
  // Only message elements are hit; the other elements stay readable.
  if (messageGuidOf(element.id) && s.fails(SimulatedFailure::unreadableActions))
    return {platform::ax_error::cannotComplete};
  return readSimulatedActions(tree(), element);
}

int SimulatedMessagesApp::performAction(const platform::AXElementRef& element,
                                        const QString& action) {
  // Asking for the names first gives an action the same errors as a read, such as cannotComplete
  // when the app is not running, and nothing is recorded then.
  const auto actions = copyActionNames(element);
  if (actions.error != platform::ax_error::success) return actions.error;
  if (!actions.names->contains(action)) return platform::ax_error::actionUnsupported;
  const auto guid = messageGuidOf(element.id);
  return _state.update([&](SimulatedMessagesState& s) {
    // Recorded before the failure check, so an attempt that fails still shows in the calls.
    record(s, QStringLiteral("performAction"), element.id + QLatin1Char(' ') + action);
    if (guid && s.fails(SimulatedFailure::failingActions)) return platform::ax_error::failure;
    if (action == QLatin1String("AXCancel")) {
      s.menuOpen = false;
    } else if (guid && action == QLatin1String("AXShowMenu")) {
      s.menuOpen = true;
    } else if (guid && action == QLatin1String("Reply")) {
      s.threadGuid = guid;
    } else if (guid && tapbackActions().contains(action)) {
      react(s, *guid,
            std::min<int>(static_cast<int>(tapbackActions().indexOf(action)), kStandardTapbacks));
    }
    return platform::ax_error::success;
  });
}

int SimulatedMessagesApp::setAttributeValue(const platform::AXElementRef& element,
                                            const QString& attribute,
                                            const platform::AXValue& value) {
  // The field must be in the current tree, so a tree without an input refuses the write. The
  // pointer leads into a temporary tree and is only tested, never kept.
  if (element.id != QLatin1String("field") || !findSimulatedElement(tree(), element.id))
    return platform::ax_error::attributeUnsupported;
  return _state.update([&](SimulatedMessagesState& s) {
    const auto* flag = std::get_if<bool>(&value);
    const auto* text = std::get_if<QString>(&value);
    if (attribute == QLatin1String("AXFocused") && flag) {
      s.fieldFocused = *flag;
      record(s, QStringLiteral("setAttributeValue"), attribute);
    } else if (attribute == QLatin1String("AXValue") && text) {
      s.fieldText = *text;
      record(s, QStringLiteral("setAttributeValue"), attribute + QLatin1Char(' ') + *text);
    } else {
      return platform::ax_error::attributeUnsupported;
    }
    return platform::ax_error::success;
  });
}

std::optional<platform::KeyboardEvent> SimulatedMessagesApp::createKeyboardEvent(quint16 keyCode,
                                                                                 bool keyDown) {
  if (_state.read().fails(SimulatedFailure::noKeyEvents)) return std::nullopt;
  return platform::KeyboardEvent{keyCode, keyDown};
}

void SimulatedMessagesApp::post(const platform::KeyboardEvent& event) {
  _state.update([&](SimulatedMessagesState& s) {
    record(s, QStringLiteral("key"),
           QString::number(event.keyCode) + (event.keyDown ? QStringLiteral(" down") : " up"));
    // The event is recorded even if it has no effect. Only a key going down in a frontmost app
    // acts, so a down and up pair sends once.
    if (!event.keyDown || !s.running || !s.frontmost) return;
    if (event.keyCode == kReturn) {
      pressReturn(s);
    } else if (event.keyCode == kEscape) {
      // One Escape closes the menu, and it takes a second one to leave the thread.
      if (s.menuOpen) {
        s.menuOpen = false;
      } else {
        s.threadGuid.reset();
      }
    }
  });
}

// What a tapback quotes of its message: the text, or the archived body's when the row holds
// none, as the Messages app shows it.
QString SimulatedMessagesApp::quotedText(core::db::Connection& db, const QString& guid) {
  auto message = db.query("SELECT text, attributedBody FROM message WHERE guid = ?", guid);
  if (!message.step()) return {};
  const auto text = message.get<std::optional<QString>>(0);
  if (text && !text->isEmpty()) return *text;
  const auto body = message.get<std::optional<QByteArray>>(1);
  return body ? imessage::AttributedBodyDecoder::convertAttributedBody(*body).value_or(QString())
              : QString();
}

// Tapping a tapback the user already placed takes it away again.
void SimulatedMessagesApp::react(SimulatedMessagesState& s, const QString& guid, int kind) {
  auto& db = _fixture.writer();
  const auto associated = QStringLiteral("p:0/") + guid;
  auto target = db.query(
      "SELECT c.guid FROM message m "
      "JOIN chat_message_join j ON j.message_id = m.ROWID JOIN chat c ON c.ROWID = j.chat_id "
      "WHERE m.guid = ? LIMIT 1",
      guid);
  if (!target.step()) return;
  const auto chatGuid = target.get<QString>(0);
  const auto text = quotedText(db, guid);
  // The remainder by 1000 matches both placing and removing rows of one kind: 2001 and 3001 both
  // leave 1. The newest row decides, with the row id breaking ties of date: after 2001 a tap
  // writes 3001, after 3001 or no row it writes 2001. Other people's reactions are left out by
  // is_from_me.
  auto last = db.query(
      "SELECT associated_message_type FROM message WHERE is_from_me = 1 AND "
      "associated_message_guid = ? AND associated_message_type % 1000 = ? "
      "ORDER BY date DESC, ROWID DESC LIMIT 1",
      associated, kind);
  const bool placed = last.step() && last.get<std::int64_t>(0) == kAddCode + kind;
  const int code = (placed ? kRemoveCode : kAddCode) + kind;
  const auto action = tapbackActions()[std::min<int>(kind, kStandardTapbacks)];
  // Kind 3 on a message "Hello" gives: Laughed at “Hello”.
  const QString reactionText =
      kind < kStandardTapbacks
          ? QString::fromLatin1(kTapbackVerbs[kind]) + QStringLiteral(" “") + text + "”"
          : QStringLiteral("Reacted ") + action + QStringLiteral(" to “") + text + "”";
  store(s, {{"message", newGuid()},
            {"chat", chatGuid.toStdString()},
            {"date", messagesDate(QDateTime::currentDateTimeUtc())},
            {"text", reactionText.toStdString()},
            {"associatedGuid", associated.toStdString()},
            {"associatedType", code}});
}

void SimulatedMessagesApp::pressReturn(SimulatedMessagesState& s) {
  const auto text = s.fieldText;
  // Blank text sends nothing and stays in the field; other text is sent untrimmed.
  if (text.trimmed().isEmpty()) return;
  if (s.compose) {
    // The chat is stored before the message, since apply looks up the chat's row id by its guid.
    s.openChat = chatForRecipients(s, *s.compose);
    s.compose.reset();
  }
  if (!s.openChat) return;
  std::optional<QString> originator;
  if (s.threadGuid) {
    // Replying to a reply joins the thread it belongs to: if B answers A, a reply to B takes A as
    // originator, and so does a reply to A itself. threadGuid stays set afterwards, so the next
    // Return replies there too.
    auto row = _fixture.writer().query(
        "SELECT COALESCE(thread_originator_guid, guid) FROM message WHERE guid = ?", *s.threadGuid);
    if (row.step()) originator = row.get<QString>(0);
  }
  writeOutgoing(s, *s.openChat, text, originator);
  s.fieldText.clear();
}

// The one-to-one chat of one address; for several, the group with exactly them, else a new one.
QString SimulatedMessagesApp::chatForRecipients(SimulatedMessagesState& s,
                                                const QStringList& addresses) {
  if (addresses.size() == 1) {
    const auto guid = QStringLiteral("iMessage;-;") + addresses.first();
    if (chatRowId(guid) == 0)
      store(s, chatWrite(guid, kOneToOneStyle, addresses.first(), addresses));
    return guid;
  }
  // A set makes the order and repeats of addresses irrelevant. Each address is first put into its
  // stored form, if storedForms has one, because the set is compared with the ids of the handles
  // in the database.
  std::set<QString> wanted;
  for (const auto& address : addresses) {
    const auto stored = s.storedForms.find(address.toStdString());
    wanted.insert(stored == s.storedForms.end() ? address : QString::fromStdString(stored->second));
  }
  auto groups = _fixture.writer().query("SELECT ROWID, guid FROM chat WHERE style = 43");
  while (groups.step()) {
    const auto members = firstColumnTexts(
        _fixture.writer(),
        "SELECT h.id FROM handle h JOIN chat_handle_join j ON j.handle_id = h.ROWID "
        "WHERE j.chat_id = ?",
        groups.get<std::int64_t>(0));
    if (std::set<QString>(members.begin(), members.end()) == wanted) return groups.get<QString>(1);
  }
  const auto identifier = QStringLiteral("chat") +
                          QString::number(QRandomGenerator::global()->generate64() % 1000000000000);
  const auto guid = QStringLiteral("iMessage;+;") + identifier;
  store(s, chatWrite(guid, kGroupStyle, identifier, QStringList(wanted.begin(), wanted.end())));
  return guid;
}

QString SimulatedMessagesApp::openConversation(const QString& address, const QString& service) {
  const auto guid = service + QStringLiteral(";-;") + address;
  if (chatRowId(guid) != 0) return guid;
  _state.update([&](SimulatedMessagesState& s) {
    store(s, chatWrite(guid, kOneToOneStyle, address, {address}, service));
  });
  return guid;
}

void SimulatedMessagesApp::writeOutgoing(const QString& chatGuid, const QString& text,
                                         const std::optional<QString>& threadOriginator) {
  _state.update(
      [&](SimulatedMessagesState& s) { writeOutgoing(s, chatGuid, text, threadOriginator); });
}

void SimulatedMessagesApp::writeOutgoing(SimulatedMessagesState& s, const QString& chatGuid,
                                         const QString& text,
                                         const std::optional<QString>& threadOriginator) {
  // The date is taken now, so a held message keeps the time it was sent and not the time of the
  // save. "body" asks apply to archive the text as the attributed body too.
  store(s,
        {{"message", newGuid()},
         {"chat", chatGuid.toStdString()},
         {"date", messagesDate(QDateTime::currentDateTimeUtc())},
         {"text", text.toStdString()},
         {"body", true},
         {"threadOriginator", threadOriginator ? json(threadOriginator->toStdString()) : json()}});
}

void SimulatedMessagesApp::setDeferredSave(bool deferred) {
  _state.update([&](SimulatedMessagesState& s) { s.deferredSave = deferred; });
}

void SimulatedMessagesApp::save() {
  // The held rows are taken out and the list emptied in one update, and written after it.
  // savesNothing keeps them held for as long as it is set. savesHeldBack counts down, so at 2 two
  // saves write nothing and the third writes the rows.
  const auto held = _state.update([](SimulatedMessagesState& s) {
    if (s.fails(SimulatedFailure::savesNothing)) return json::array();
    if (s.savesHeldBack > 0) {
      --s.savesHeldBack;
      return json::array();
    }
    return std::exchange(s.held, json::array());
  });
  if (held.empty()) return;
  // The rows go in as they were stored, so a new chat is there before its first message.
  _fixture.batch([&] {
    for (const auto& write : held) apply(write);
  });
}

void SimulatedMessagesApp::store(SimulatedMessagesState& s, json write) {
  if (s.deferredSave) {
    s.held.push_back(std::move(write));
  } else {
    apply(write);
  }
}

void SimulatedMessagesApp::apply(const json& write) {
  if (write.contains("chat") && write.contains("addresses")) {
    const auto guid = QString::fromStdString(write["chat"].get<std::string>());
    // The same chat can be held more than once, because chatRowId does not see held writes. Only
    // the first write adds it; without this check the guid would be added twice.
    if (chatRowId(guid) != 0) return;
    const auto service = write.value("service", std::string("iMessage"));
    std::vector<std::int64_t> handles;
    for (const auto& address : write["addresses"])
      handles.push_back(_fixture.addHandle({address.get<std::string>(), service}));
    _fixture.addChat({.guid = guid.toStdString(),
                      .style = write["style"].get<int>(),
                      .chatIdentifier = write["identifier"].get<std::string>(),
                      .serviceName = service,
                      .handles = handles});
    return;
  }
  // A message write must have "message", "chat", "date" and "text"; the other keys are optional.
  const auto text = write["text"].get<std::string>();
  const bool withBody = write.value("body", false);
  // A null and a missing key both count as none; writeOutgoing passes null for a message outside a
  // thread.
  const auto optionalText = [&](const char* key) -> std::optional<std::string> {
    const auto it = write.find(key);
    if (it == write.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto originator = optionalText("threadOriginator");
  // Every row is the user's own. Sent messages carry a body and count as delivered, reactions have
  // neither, and the thread part is set only along with an originator.
  _fixture.addMessage(
      {.guid = write["message"].get<std::string>(),
       .chats = {chatRowId(QString::fromStdString(write["chat"].get<std::string>()))},
       .date = write["date"].get<std::int64_t>(),
       .text = text,
       .attributedBody = withBody ? std::optional(archivedBody(text)) : std::nullopt,
       .isFromMe = true,
       .isSent = true,
       .isDelivered = withBody,
       .associatedMessageGuid = optionalText("associatedGuid"),
       .associatedMessageType = write.value("associatedType", 0),
       .threadOriginatorGuid = originator,
       .threadOriginatorPart = originator ? std::optional<std::string>("0:0:0") : std::nullopt});
}

std::int64_t SimulatedMessagesApp::chatRowId(const QString& chatGuid) {
  auto row = _fixture.writer().query("SELECT ROWID FROM chat WHERE guid = ?", chatGuid);
  return row.step() ? row.get<std::int64_t>(0) : 0;
}

}  // namespace lumra::testing
