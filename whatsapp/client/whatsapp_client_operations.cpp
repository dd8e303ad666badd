// The WhatsApp operations of `WhatsappClient`: each evaluates one script in the page, with its
// arguments passed as values, and decodes the answer into the records.
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

#include "core/errors.h"
#include "whatsapp/client/page_request_errors.h"
#include "whatsapp/client/page_scripts.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

// The page's answer as the record the operation promises; a missing one (null) is a type error.
template <typename T>
T decodeAnswer(const json& answer) {
  // Null, text, numbers and lists all stop here, with the JSON type in the message: "The page
  // answered null where a record was expected".
  if (!answer.is_object())
    throw core::TypeError(std::string("The page answered ") + answer.type_name() +
                          " where a record was expected");
  return decodeValue<T>(answer);
}

// For operations where the page may rightly have nothing to give: null becomes none, while any
// other value that is not an object still throws in `decodeAnswer`.
template <typename T>
std::optional<T> decodeOptional(const json& answer) {
  if (answer.is_null()) return std::nullopt;
  return decodeAnswer<T>(answer);
}

// Arguments are built outside the coroutines' co_await expressions: this compiler mishandles
// the temporary arrays of braced lists and string literals there.
template <typename... Values>
json argumentsOf(const Values&... values) {
  // Starting from an explicit array makes a call without values give [] rather than null. Each
  // value becomes exactly one element, so a string list stays a single nested argument, and a null
  // value keeps its place so that later arguments do not shift.
  json list = json::array();
  (list.push_back(json(values)), ...);
  return list;
}

// Both directions run the same page script; only the word and the end time tell them apart.
json muteArguments(const QString& chatId, bool mute, qint64 end) {
  return argumentsOf(chatId, QString::fromLatin1(mute ? "MUTE" : "UNMUTE"), end);
}

json createGroupArguments(const QString& title, const QStringList& participants) {
  return argumentsOf(title, participants, json::object({{"comment", ""}}));
}

// Goes out as the options of `sendMessage`, which is all that makes a reply differ from a plain
// message.
json replyOptions(const QString& quotedMessageId) {
  return json::object({{"quotedMessageId", quotedMessageId}});
}

// All three keys are always present: an unset bound goes as null, not as a missing key.
json boundsOf(const WhatsappClient::GetMessagesOptions& options) {
  const auto text = [](const std::optional<QString>& value) {
    return value ? json(*value) : json();
  };
  return json::object({{"olderThanMessageId", text(options.olderThanMessageId)},
                       {"newerThanMessageId", text(options.newerThanMessageId)},
                       {"limit", options.limit}});
}

// Reads an optional text without throwing: an answer that is no object, a missing key and a value
// of another type all give none. The key must be checked before the read, as operator[] on a const
// json may not be used with an absent key.
std::optional<QString> textAt(const json& answer, const char* key) {
  if (answer.is_object() && answer.contains(key) && answer[key].is_string())
    return answer[key].get<QString>();
  return std::nullopt;
}

// A chat the page's chat-added listener would skip as well: communities, their groups, and
// the placeholder user "0".
bool isListedChat(const ChatModel& chat) {
  // User and server must both match: "0" at "c.us" is dropped, "0" at another server stays.
  return !chat.isCommunityChat() && !(chat.id.user == u"0" && chat.id.server == u"c.us");
}

constexpr auto kFailedToSendSeen = "Failed to send seen";
constexpr auto kStatus = "status";
constexpr auto kPictureAddress = "eurl";

// The page's own ids carry "_serialized"; the record reads "serialized".
void copySerialized(json& wid) {
  // Works in place and leaves anything but an object alone, so that the decoding after it reports
  // the wrong type.
  if (wid.is_object() && wid.contains("_serialized")) wid["serialized"] = wid["_serialized"];
}

// The page's own new messages: upper-case hexadecimal behind its prefix.
constexpr auto kSendIdPrefix = "3EB0";
// With the four characters of the prefix, an id is 22 characters long.
constexpr int kSendIdDigits = 18;

// The send script's answer: the sent message (none when the page did not hand it out), or why
// it did not go out; a send still running leaves the failure `lost` as it was.
std::optional<MessageModel> sendOutcome(const json& answer, std::exception_ptr lost) {
  // A stated refusal counts first, before any "sent" entry and before `lost`.
  if (const auto reason = textAt(answer, "notSent"))
    throw MessageNotSentError(reason->toStdString());
  // The key alone means that the message went out; a null under it gives none, not an error.
  if (answer.is_object() && answer.contains("sent"))
    return decodeOptional<MessageModel>(answer["sent"]);
  if (lost) std::rethrow_exception(lost);
  throw OutcomeUnknownError("The page did not say whether the message was sent");
}

// A group without "senders" counts as an empty one.
std::vector<ReactionModel> sendersOf(const json& group) {
  return decodeValue<std::vector<ReactionModel>>(group.value("senders", json::array()));
}

}  // namespace

QCoro::Task<std::vector<ChatModel>> WhatsappClient::getChats() {
  const auto answer = co_await evaluate(pageScript(PageScript::getChats));
  auto chats = decodeValue<std::vector<ChatModel>>(answer);
  // Filtered after decoding, because the test needs the record's id and its community flag.
  std::erase_if(chats, [](const ChatModel& chat) { return !isListedChat(chat); });
  co_return chats;
}

// Applies no `isListedChat` filter, so a chat that `getChats` leaves out can still be fetched by
// its id. A null answer throws.
QCoro::Task<ChatModel> WhatsappClient::getChatById(QString chatId) {
  const auto arguments = argumentsOf(chatId);
  const auto answer = co_await evaluate(pageScript(PageScript::getChatById), arguments);
  co_return decodeAnswer<ChatModel>(answer);
}

QCoro::Task<std::vector<MessageModel>> WhatsappClient::getMessages(QString chatId,
                                                                   GetMessagesOptions options) {
  // Taken before the first wait: the client may be destroyed while this coroutine is suspended,
  // and its members may not be touched to find that out.
  const std::weak_ptr<const bool> alive = _alive;
  // The returned flag is ignored, so a false answer still lets the messages be read; an exception
  // ends the operation.
  co_await syncChat(chatId);
  // Must come before the next `evaluate`, which needs a living client.
  throwIfClosed(alive);
  const json bounds = boundsOf(options);
  const auto arguments = argumentsOf(chatId, bounds);
  const auto answer = co_await evaluate(pageScript(PageScript::getMessages), arguments);
  co_return decodeValue<std::vector<MessageModel>>(answer);
}

QCoro::Task<bool> WhatsappClient::syncChat(QString chatId) {
  const auto arguments = argumentsOf(chatId);
  co_return co_await evaluate<bool>(pageScript(PageScript::syncChat), arguments);
}

// A UUID gives 16 bytes, so 32 hexadecimal digits, of which the first 18 are kept. The result has
// the form that `sendIdOf` passes through unchanged.
QString WhatsappClient::newSendId() {
  const auto random = QUuid::createUuid().toRfc4122().toHex().toUpper();
  return QString::fromLatin1(kSendIdPrefix) + QString::fromLatin1(random.left(kSendIdDigits));
}

// Maps a caller's id to the page's form, and the same input always gives the same result, so a
// repeated request keeps its send id. An id already in that form is returned as it is; any other,
// even one with lower-case digits, is replaced by the start of its SHA-256 digest.
QString WhatsappClient::sendIdOf(const QString& callerId) {
  // Built once; the pattern comes out as ^3EB0[0-9A-F]{18}$.
  static const QRegularExpression pageForm(QStringLiteral("^%1[0-9A-F]{%2}$")
                                               .arg(QString::fromLatin1(kSendIdPrefix))
                                               .arg(kSendIdDigits));
  if (pageForm.match(callerId).hasMatch()) return callerId;
  const auto digest =
      QCryptographicHash::hash(callerId.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper();
  return QString::fromLatin1(kSendIdPrefix) + QString::fromLatin1(digest.left(kSendIdDigits));
}

// Sorts failures by what is known of the text: `MessageNotSentError` means it did not go out, so
// the caller may send again; `OutcomeUnknownError` means it may have. In the unknown case the page
// is asked once more, under the same `sendId`, before giving up.
QCoro::Task<std::optional<MessageModel>> WhatsappClient::sendMessage(QString chatId, QString text,
                                                                     std::optional<json> options,
                                                                     QString sendId) {
  // The fourth argument marks the chat seen first.
  const auto arguments = argumentsOf(chatId, text, options.value_or(json()), true, sendId);
  const std::weak_ptr<const bool> alive = _alive;
  json answer;
  // Kept outside the try block because C++ allows no co_await inside a catch handler; the
  // follow-up question has to wait until the handlers are left.
  std::exception_ptr lost;
  try {
    answer = co_await evaluate(pageScript(PageScript::sendMessage), arguments);
  } catch (const RequestNotRunError& error) {
    // Handlers are tried in order, so the specific errors must stay above the one for
    // std::exception, which would turn a certain "not sent" into an unknown outcome.
    throw MessageNotSentError(error.what());
  } catch (const PageScriptError& error) {
    // The script takes the text to the send action only inside its own guard.
    throw MessageNotSentError(error.what());
  } catch (const OutcomeUnknownError&) {
    lost = std::current_exception();
  } catch (const std::exception& error) {
    // Whatever else stopped the wait, the text may be in the page.
    lost = std::make_exception_ptr(OutcomeUnknownError(error.what()));
  }
  if (lost) {
    // With the client gone there is nothing left to ask through, so the outcome is passed on as
    // unknown.
    if (alive.expired()) std::rethrow_exception(lost);
    try {
      answer = co_await settleSend(chatId, sendId);
    } catch (...) {
      // The page is silent: the fate of the text stays unknown.
      std::rethrow_exception(lost);
    }
  }
  // When the second answer names neither "sent" nor "notSent", `lost` is thrown from here.
  co_return sendOutcome(answer, lost);
}

// Asks what became of an earlier send, found by its chat and send id, and waits under its own
// limit, `kSettleTimeout`.
QCoro::Task<json> WhatsappClient::settleSend(QString chatId, QString sendId) {
  const auto arguments = argumentsOf(chatId, sendId);
  co_return co_await evaluate(pageScript(PageScript::settleSend), arguments, kSettleTimeout);
}

QCoro::Task<std::optional<MessageModel>> WhatsappClient::sendReplyMessage(QString chatId,
                                                                          QString quotedMessageId,
                                                                          QString text,
                                                                          QString sendId) {
  // Not a coroutine itself: it hands on the task of `sendMessage`, which takes its parameters by
  // value and so keeps them alive while it is suspended.
  return sendMessage(std::move(chatId), std::move(text), replyOptions(quotedMessageId),
                     std::move(sendId));
}

QCoro::Task<> WhatsappClient::sendSeen(QString chatId) {
  const auto arguments = argumentsOf(chatId);
  const auto answer = co_await evaluate(pageScript(PageScript::sendSeen), arguments);
  // Only the JSON value true passes; null, 1 or the text "true" count as failure.
  if (answer != true) throw core::Error(kFailedToSendSeen);
}

QCoro::Task<> WhatsappClient::muteChat(QString chatId, std::optional<QDateTime> until) {
  // Whole seconds since 1970; -1 mutes without end.
  const qint64 end = until ? until->toMSecsSinceEpoch() / 1000 : -1;
  // The division drops the part of a second: 1700000000999 ms becomes 1700000000.
  const auto arguments = muteArguments(chatId, true, end);
  co_await evaluate(pageScript(PageScript::muteChat), arguments);
}

QCoro::Task<> WhatsappClient::unmuteChat(QString chatId) {
  const auto arguments = muteArguments(chatId, false, -1);
  co_await evaluate(pageScript(PageScript::muteChat), arguments);
}

// A null answer throws a type error here; there is no "none" result for a message without a quoted
// one.
QCoro::Task<MessageModel> WhatsappClient::getRepliedMessage(QString messageId) {
  const auto arguments = argumentsOf(messageId);
  const auto answer = co_await evaluate(pageScript(PageScript::getRepliedMessage), arguments);
  co_return decodeAnswer<MessageModel>(answer);
}

QCoro::Task<std::vector<ReactionModel>> WhatsappClient::getReactionsByMessageId(QString messageId) {
  const auto arguments = argumentsOf(messageId);
  const auto answer = co_await evaluate(pageScript(PageScript::getReactions), arguments);
  std::vector<ReactionModel> reactions;
  // Null means no reactions and gives an empty list, not an error.
  if (answer.is_null()) co_return reactions;
  // One group per emoji, each listing its senders.
  for (const auto& group : decodeValue<std::vector<json>>(answer)) {
    auto senders = sendersOf(group);
    // Groups are flattened in the page's order: two groups with 2 and 1 senders give 3 records.
    reactions.insert(reactions.end(), senders.begin(), senders.end());
  }
  co_return reactions;
}

QCoro::Task<> WhatsappClient::sendReactionToMessage(QString messageId, QString reaction) {
  const auto arguments = argumentsOf(messageId, reaction);
  co_await evaluate(pageScript(PageScript::sendReaction), arguments);
}

QCoro::Task<ClientInfoModel> WhatsappClient::getMe() {
  const auto answer = co_await evaluate(pageScript(PageScript::me));
  co_return decodeAnswer<ClientInfoModel>(answer);
}

QCoro::Task<ContactModel> WhatsappClient::getContactById(QString contactId) {
  const auto arguments = argumentsOf(contactId);
  const auto answer = co_await evaluate(pageScript(PageScript::getContactById), arguments);
  co_return decodeAnswer<ContactModel>(answer);
}

// None covers both a missing answer and a "status" that is not text, so callers cannot tell the
// two apart.
QCoro::Task<std::optional<QString>> WhatsappClient::getContactAboutInfo(QString contactId) {
  const auto arguments = argumentsOf(contactId);
  const auto answer = co_await evaluate(pageScript(PageScript::getContactAbout), arguments);
  co_return textAt(answer, kStatus);
}

QCoro::Task<std::optional<QString>> WhatsappClient::getProfilePicUrl(QString contactId) {
  const auto arguments = argumentsOf(contactId);
  const auto answer = co_await evaluate(pageScript(PageScript::getProfilePicUrl), arguments);
  co_return textAt(answer, kPictureAddress);
}

QCoro::Task<CreateGroupResponse> WhatsappClient::createGroup(QString title,
                                                             QStringList participants) {
  // The participants travel as one nested list, the second of three arguments.
  const auto arguments = createGroupArguments(title, participants);
  const auto answer = co_await evaluate(pageScript(PageScript::createGroup), arguments);
  // A failed creation answers its error as text.
  co_return decodeAnswer<CreateGroupResponse>(answer);
}

QCoro::Task<std::optional<WidModel>> WhatsappClient::getWidByPhoneNumber(QString phone) {
  // Digits only: "+1 (555) 123-4567" is the number 15551234567.
  phone.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  const auto arguments = argumentsOf(phone);
  auto answer = co_await evaluate(pageScript(PageScript::getWidByPhoneNumber), arguments);
  if (answer.is_null()) co_return std::nullopt;
  // Must precede the decoding, which reads only "serialized".
  copySerialized(answer);
  co_return decodeAnswer<WidModel>(answer);
}

QCoro::Task<std::optional<WidModel>> WhatsappClient::getChatIdWithExactParticipantIds(
    QStringList participantIds) {
  // The ids form a single argument, as in [["a", "b"]], not one argument for each id.
  const auto arguments = argumentsOf(participantIds);
  const auto answer =
      co_await evaluate(pageScript(PageScript::getChatIdWithExactParticipantIds), arguments);
  co_return decodeOptional<WidModel>(answer);
}

}  // namespace lumra::whatsapp
