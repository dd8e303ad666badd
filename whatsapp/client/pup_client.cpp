/*
 * Turns calls made by the web page into typed events. Each exposed function decodes the JSON
 * arguments of one call and hands the event to a shared report callback; most do so at once, while
 * the unread count goes back to the page first. The event functions are bound one after another
 * and the page's listeners started last, since these call them by name. The sign-in functions are
 * built the same way but left to the caller to expose.
 */
#include "whatsapp/client/pup_client.h"

#include <QPointer>

#include "whatsapp/client/page_scripts.h"
#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;
using Handler = std::function<void(const json& args)>;

// The coroutine frame owns both parameters. A handler that throws ends the task with that
// exception.
QCoro::Task<json> handleNow(Handler handle, json args) {
  handle(args);
  co_return json();
}

// An exposed function that decodes and emits without waiting for anything.
cdp::Page::ExposedFunction immediate(Handler handle) {
  return [handle = std::move(handle)](json args) { return handleNow(handle, std::move(args)); };
}

// A missing argument reads as JSON null, so whoever decodes it decides what that means. With args
// ["a"], index 0 gives "a" and index 1 gives null. The reference must not outlive args.
const json& argument(const json& args, std::size_t index) {
  static const json null;
  return args.is_array() && index < args.size() ? args[index] : null;
}

// The default is a JSON value, so a type that is missing, null or no string compares unequal
// instead of throwing.
bool isRevoked(const json& message) {
  return message.is_object() && message.value("type", json()) == "revoked";
}

WidModel chatIdOf(const json& record, const char* function) {
  return FieldReader(record, function).required<WidModel>("id", widHook);
}

constexpr auto kGetChat = "(chatId) => window.WWebJS.getChat(chatId)";

// The page's count is not trusted: the chat is read again, and its count reported.
QCoro::Task<json> reportUnreadCount(QPointer<cdp::Page> page, PupClient::Report report, json args) {
  const auto id = chatIdOf(argument(args, 0), "onChatUnreadCountEvent");
  if (!page) co_return json();
  // No braced temporaries across a co_await: this compiler cannot keep them in the frame.
  json chatId = json::array();
  chatId.push_back(id.serialized);
  // The page may be destroyed during this wait, so nothing after it touches the pointer; id and
  // report live in the frame.
  const auto chat = co_await page->evaluate(QString::fromLatin1(kGetChat), std::move(chatId));
  const auto unreadCount = FieldReader(chat, "getChat").orDefault<qint64>("unreadCount", 0);
  report(ChatUnreadCountEvent{{{id, unreadCount}}});
  co_return json();
}

constexpr auto kHasProperty = "(name) => name in window";

struct NamedFunction {
  const char* name;
  cdp::Page::ExposedFunction function;
};

// Only the unread count needs the page, and holds it through a QPointer: a shared pointer inside a
// function kept by the page would keep the page alive.
std::vector<NamedFunction> eventFunctions(QPointer<cdp::Page> page,
                                          const PupClient::Report& report) {
  return {
      {"onAddMessageEvent", immediate([report](const json& args) {
         report(NewMessageEvent{{MessageModel::fromMap(argument(args, 0))}});
       })},
      {"onChangeMessageTypeEvent", immediate([report](const json& args) {
         if (!isRevoked(argument(args, 0))) return;
         report(MessageRevokedEveryoneEvent{{MessageModel::fromMap(argument(args, 0))}});
       })},
      {"onChangeMessageEvent", immediate([report](const json& args) {
         auto message = MessageModel::fromMap(argument(args, 0));
         // Taken out first, because the message is moved away below.
         auto body = message.body();
         report(MessageEditEvent{{{std::move(message), std::move(body)}}});
       })},
      {"onRemoveMessageEvent", immediate([report](const json& args) {
         const auto& message = argument(args, 0);
         // Only a removal flagged with the JSON value true is reported; value() throws on anything
         // but an object, hence the test before it.
         if (!message.is_object() || message.value("isNewMsg", json()) != true) return;
         report(MessageRevokedMeEvent{{MessageModel::fromMap(message)}});
       })},
      {"onMessageAckEvent", immediate([report](const json& args) {
         auto message = MessageModel::fromMap(argument(args, 0));
         const auto ack = argument(args, 1).get<MessageAck>();
         report(MessageAckEvent{{{std::move(message), ack}}});
       })},
      {"onAppStateChangedEvent", immediate([report](const json& args) {
         report(StateChangedEvent{{argument(args, 0).get<WAState>()}});
       })},
      {"onReaction", immediate([report](const json& args) {
         // All decoded before any is reported: a bad batch reports nothing.
         for (auto& reaction : decodeValue<std::vector<ReactionModel>>(argument(args, 0)))
           report(MessageReactionEvent{{std::move(reaction)}});
       })},
      {"onEditMessageEvent", immediate([report](const json& args) {
         if (isRevoked(argument(args, 0))) return;
         auto message = MessageModel::fromMap(argument(args, 0));
         // An absent second argument reads as null and gives an event without a body.
         const auto& newBody = argument(args, 1);
         report(MessageEditEvent{
             {{std::move(message),
               newBody.is_null() ? std::nullopt : std::optional(newBody.get<QString>())}}});
       })},
      {"onAddChatEvent", immediate([report](const json& args) {
         auto chat = ChatModel::fromMap(argument(args, 0));
         // "0@c.us" is WhatsApp's own system chat.
         const bool system = chat.id.user == u"0" && chat.id.server == u"c.us";
         if (chat.isCommunityChat() || system) return;
         report(ChatAddedEvent{{std::move(chat)}});
       })},
      {"onRemoveChatEvent", immediate([report](const json& args) {
         report(ChatRemovedEvent{{ChatModel::fromMap(argument(args, 0)).id}});
       })},
      {"onLastMessageChangedEvent", immediate([report](const json& args) {
         const auto& record = argument(args, 0);
         const FieldReader reader(record, "onLastMessageChangedEvent");
         // Only the key's presence counts: without it the id is not even read, while a null value
         // still goes on to the reader.
         if (!record.contains("lastMessage")) return;
         auto id = reader.required<WidModel>("id", widHook);
         report(LastMessageChangedEvent{
             {{std::move(id), reader.optional<MessageModel>("lastMessage")}}});
       })},
      {"onChatUnreadCountEvent",
       [page, report](json args) { return reportUnreadCount(page, report, std::move(args)); }},
      {"onChatTimestampChangedEvent", immediate([report](const json& args) {
         const auto& record = argument(args, 0);
         auto id = chatIdOf(record, "onChatTimestampChangedEvent");
         // A missing or null t gets as far as the type test, which drops it, as it drops a
         // fraction such as 12.5.
         const auto t = record.value("t", json());
         if (!t.is_number_integer()) return;
         report(ChatTimestampChangedEvent{{{std::move(id), CustomDateTimeMapper::decode(t)}}});
       })},
  };
}

}  // namespace

QCoro::Task<> PupClient::exposeIfMissing(std::shared_ptr<cdp::Page> page, QString name,
                                         cdp::Page::ExposedFunction function) {
  json property = json::array();
  property.push_back(name);
  const auto present =
      co_await page->evaluate(QString::fromLatin1(kHasProperty), std::move(property));
  // Anything but the JSON value true counts as missing. Calls for one name must not overlap, since
  // both could pass this test before either has exposed it.
  if (present == true) co_return;
  co_await page->exposeFunction(std::move(name), std::move(function));
}

QCoro::Task<> PupClient::attachEventListeners(std::shared_ptr<cdp::Page> page, Report report) {
  // Each exposure is awaited before the next begins, and a failure ends the loop, so the listeners
  // are not started with a name unbound.
  for (auto& [name, function] : eventFunctions(QPointer<cdp::Page>(page.get()), report))
    co_await exposeIfMissing(page, QString::fromLatin1(name), std::move(function));
  co_await page->evaluate(pageScript(PageScript::eventListeners));
}

cdp::Page::ExposedFunction PupClient::onQrChanged(Report report) {
  return immediate([report](const json& args) {
    const auto text = argument(args, 0).get<QString>();
    if (!text.startsWith(u"undefined")) report(QrReceivedEvent{{text}});
  });
}

cdp::Page::ExposedFunction PupClient::onOfflineProgressUpdate(Report report) {
  // Shared by all copies of the returned function, so that they remember one last value.
  auto last = std::make_shared<std::optional<json>>();
  return immediate([report, last](const json& args) {
    const auto& progress = argument(args, 0);
    // Compared as JSON before conversion: 45 twice reports once, but 45 followed by "45" reports
    // 45 both times. The empty memory equals no value, so a first null is reported, as 0.
    if (*last == progress) return;
    *last = progress;
    // The progress as text, read as a whole number: 45.5 is no whole number.
    const auto text = QString::fromStdString(progress.is_string() ? progress.get<std::string>()
                                                                  : progress.dump());
    bool ok = false;
    const auto value = text.toLongLong(&ok);
    report(LoadingScreenEvent{{ok ? value : 0}});
  });
}

}  // namespace lumra::whatsapp
