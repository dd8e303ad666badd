// TDLib's JSON interface played from a script; see README.md.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/fake_tdjson/chat_history_page.h"

#define FAKE_TDJSON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A value of the script kept as its text and parsed each time it is used: the answers and
// emissions are most of a script, and parsed they held several times their text's size.
class StoredJson {
 public:
  StoredJson() = default;
  explicit StoredJson(const json& value) : _text(value.is_null() ? std::string() : value.dump()) {}
  bool isNull() const { return _text.empty(); }
  json value() const { return isNull() ? json() : json::parse(_text); }

 private:
  std::string _text;
};

// A message of a chat's history: its text, with what paging and read marks look at.
struct StoredMessage {
  explicit StoredMessage(const json& message)
      : id(message.value("id", std::int64_t{0})),
        outgoing(message.value("is_outgoing", false)),
        body(message) {}
  std::int64_t id;
  bool outgoing;
  StoredJson body;
};

struct Rule {
  json on;            // null: runs when played
  StoredJson emit;    // a list; null: nothing
  StoredJson answer;  // null: no answer
  std::chrono::milliseconds delay{0};
  bool repeat = false;
  json until;                  // a request that ends a repeated rule; null: none
  bool also = false;           // later rules may match the same request too
  bool firstOfClient = false;  // only a client id's first request; kept for the next client
  std::string reply;           // an answer built from the request (see README.md)
  std::int64_t userId = 0;     // the account's own user, for the messages `reply` builds
  std::vector<StoredMessage> messages;  // a chat's history, newest first, that `reply` pages
  json earlier;                         // older messages `reply` makes as they are paged in
  std::string keep;                     // the file the rule's changes are appended to
  std::int64_t idsAfter = 0;            // sent messages get ids above this
  json chats;                           // chats `reply` searches or adds to
  json users;                           // users `reply` looks up
  bool used = false;
};

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A sent local file as TDLib reports it: complete on disk, sized as it is there.
json sentFile(const json& input, std::int64_t id) {
  const std::string path = input.value("path", "");
  std::error_code error;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
  const std::int64_t bytes = error ? 0 : size;
  return {{"@type", "file"},
          {"id", id},
          {"size", bytes},
          {"expected_size", bytes},
          {"local",
           {{"@type", "localFile"},
            {"path", path},
            {"can_be_downloaded", false},
            {"is_downloading_active", false},
            {"is_downloading_completed", true},
            {"downloaded_prefix_size", bytes},
            {"downloaded_size", bytes}}},
          {"remote",
           {{"@type", "remoteFile"},
            {"id", ""},
            {"is_uploading_completed", true},
            {"uploaded_size", bytes}}}};
}

std::string fileNameOf(const json& input) {
  return std::filesystem::path(input.value("path", "")).filename().string();
}

// What a chat shows of an input content: text as it is; a photo, video, file or audio as that
// kind over the sent file, sized as the input says; anything else as its caption after a clip.
json contentOf(const json& input, std::int64_t fileId) {
  const std::string type = input.value("@type", "");
  const json caption =
      input.contains("caption") && input["caption"].is_object()
          ? input["caption"]
          : json{{"@type", "formattedText"}, {"text", ""}, {"entities", json::array()}};
  if (type == "inputMessageText")
    return {{"@type", "messageText"}, {"text", input.value("text", json::object())}};
  if (type == "inputMessagePhoto") {
    const json size = {{"@type", "photoSize"},
                       {"type", "x"},
                       {"photo", sentFile(input["photo"], fileId)},
                       {"width", input.value("width", 0)},
                       {"height", input.value("height", 0)},
                       {"progressive_sizes", json::array()}};
    return {{"@type", "messagePhoto"},
            {"photo", {{"@type", "photo"}, {"has_stickers", false}, {"sizes", {size}}}},
            {"caption", caption},
            {"show_caption_above_media", false},
            {"has_spoiler", false},
            {"is_secret", false}};
  }
  if (type == "inputMessageVideo")
    return {{"@type", "messageVideo"},
            {"video",
             {{"@type", "video"},
              {"duration", input.value("duration", 0)},
              {"width", input.value("width", 0)},
              {"height", input.value("height", 0)},
              {"file_name", fileNameOf(input["video"])},
              {"mime_type", "video/mp4"},
              {"has_stickers", false},
              {"supports_streaming", false},
              {"video", sentFile(input["video"], fileId)}}},
            {"caption", caption},
            {"show_caption_above_media", false},
            {"has_spoiler", false},
            {"is_secret", false}};
  if (type == "inputMessageDocument")
    return {{"@type", "messageDocument"},
            {"document",
             {{"@type", "document"},
              {"file_name", fileNameOf(input["document"])},
              {"mime_type", ""},
              {"document", sentFile(input["document"], fileId)}}},
            {"caption", caption}};
  if (type == "inputMessageAudio")
    return {{"@type", "messageAudio"},
            {"audio",
             {{"@type", "audio"},
              {"duration", input.value("duration", 0)},
              {"title", input.value("title", "")},
              {"performer", input.value("performer", "")},
              {"file_name", fileNameOf(input["audio"])},
              {"mime_type", ""},
              {"audio", sentFile(input["audio"], fileId)}}},
            {"caption", caption}};
  std::string clip = "\U0001F4CE";
  if (!caption.value("text", "").empty()) clip += " " + caption.value("text", "");
  return {{"@type", "messageText"},
          {"text", {{"@type", "formattedText"}, {"text", clip}, {"entities", json::array()}}}};
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string digitsOf(const std::string& text) {
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
               [](unsigned char c) { return std::isdigit(c); });
  return digits;
}

json error(int code, const char* message) {
  return {{"@type", "error"}, {"code", code}, {"message", message}};
}

class Fake {
 public:
  bool play(const char* script) {
    std::lock_guard lock(_mutex);
    _rules.clear();
    _queue.clear();
    _sent.clear();
    _startedClients.clear();
    _readUpTo.clear();
    _localFiles.clear();
    std::istringstream lines(script ? script : "");
    for (std::string line; std::getline(lines, line);) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      json rule = json::parse(line, nullptr, /*allow_exceptions=*/false);
      if (!rule.is_object()) return false;
      _rules.push_back(parseRule(rule));
    }
    for (auto& rule : _rules) {
      // Sends of an earlier run may be among the messages already played.
      _sentIds = std::max(_sentIds, rule.idsAfter >> 20);
      _pendingIds = std::max(_pendingIds, rule.idsAfter >> 20);
      for (const auto& message : rule.messages) addLocalFiles(message.body.value());
      if (rule.on.is_null()) emitFor(rule, json::object());
    }
    _wake.notify_all();
    return true;
  }

  int createClientId() {
    std::lock_guard lock(_mutex);
    return ++_lastClientId;
  }

  void send(int clientId, const char* text) {
    std::lock_guard lock(_mutex);
    json request = json::parse(text ? text : "", nullptr, false);
    if (!request.is_object()) return;
    request["@client_id"] = clientId;
    record(request);
    const bool first = _startedClients.insert(clientId).second;
    for (Rule* rule : match(request, first)) emitFor(*rule, request);
    _wake.notify_all();
  }

  const char* execute(const char* text) {
    std::lock_guard lock(_mutex);
    json request = json::parse(text ? text : "", nullptr, false);
    if (!request.is_object()) return nullptr;
    record(request);
    const auto rules = match(request, false);
    if (rules.empty() || rules.front()->answer.isNull()) return nullptr;
    json answer = rules.front()->answer.value();
    if (request.contains("@extra")) answer["@extra"] = request["@extra"];
    _executed = answer.dump();
    return _executed.c_str();
  }

  const char* receive(double timeoutSeconds) {
    std::unique_lock lock(_mutex);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
      const auto now = Clock::now();
      if (!_queue.empty() && _queue.begin()->first.first <= now) {
        _received = std::move(_queue.begin()->second);
        _queue.erase(_queue.begin());
        return _received.c_str();
      }
      if (now >= deadline) return nullptr;
      auto until = deadline;
      if (!_queue.empty()) until = std::min(until, _queue.begin()->first.first);
      _wake.wait_until(lock, until);
    }
  }

  const char* sent() {
    std::lock_guard lock(_mutex);
    _sentText = '[' + _sent + ']';
    return _sentText.c_str();
  }

  int pending() {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_queue.size());
  }

  // Telegram ends the session (signed out on another device, or expired): TDLib reports the
  // log-out unasked, as far as the client's end, and the rules a log-out ends are over.
  void logOut(int clientId) {
    std::lock_guard lock(_mutex);
    const json loggedOut{{"@type", "logOut"}};
    for (auto& rule : _rules)
      if (!rule.until.is_null() && matches(rule.until, loggedOut)) rule.used = true;
    for (const char* state : {"authorizationStateLoggingOut", "authorizationStateClosing",
                              "authorizationStateClosed"}) {
      enqueue(Clock::now(), json{{"@type", "updateAuthorizationState"},
                                 {"authorization_state", {{"@type", state}}},
                                 {"@client_id", clientId}}
                                .dump());
    }
    _wake.notify_all();
  }

 private:
  void record(const json& request) {
    if (!_sent.empty()) _sent += ',';
    _sent += request.dump();
  }

  static Rule parseRule(const json& line) {
    Rule rule;
    rule.on = line.value("on", json());
    rule.emit = StoredJson(line.value("emit", json()));
    rule.answer = StoredJson(line.value("answer", json()));
    rule.delay = std::chrono::milliseconds(line.value("delay_ms", 0));
    rule.repeat = line.value("repeat", false);
    rule.until = line.value("until", json());
    rule.also = line.value("also", false);
    rule.firstOfClient = line.value("first_of_client", false);
    rule.reply = line.value("reply", "");
    rule.userId = line.value("user_id", std::int64_t{0});
    for (const auto& message : line.value("messages", json::array()))
      rule.messages.emplace_back(message);
    rule.chats = line.value("chats", json::array());
    rule.users = line.value("users", json::array());
    rule.earlier = line.value("earlier", json::object());
    rule.keep = line.value("keep", "");
    rule.idsAfter = line.value("ids_after", std::int64_t{0});
    return rule;
  }

  static bool matches(const json& pattern, const json& request) {
    for (const auto& [key, value] : pattern.items()) {
      auto found = request.find(key);
      if (found == request.end() || *found != value) return false;
    }
    return true;
  }

  // The first rule that matches, then each further one while the last taken says `also`.
  std::vector<Rule*> match(const json& request, bool firstOfClient) {
    std::vector<Rule*> taken;
    for (auto& rule : _rules)
      if (!rule.until.is_null() && matches(rule.until, request)) rule.used = true;
    for (auto& rule : _rules) {
      if (rule.used || rule.on.is_null() || !matches(rule.on, request)) continue;
      if (rule.firstOfClient && !firstOfClient) continue;
      rule.used = !rule.repeat && !rule.firstOfClient;
      taken.push_back(&rule);
      if (!rule.also) break;
    }
    return taken;
  }

  void emitFor(Rule& rule, const json& request) {
    if (!rule.reply.empty()) {
      replyFor(rule, request);
      return;
    }
    if (!rule.keep.empty()) keepChange(rule, requestAsChange(request));
    const auto due = Clock::now() + rule.delay;
    for (const auto& item : rule.emit.value()) {
      if (item.is_string()) {
        enqueue(due, item.get<std::string>());
        continue;
      }
      json object = item;
      if (request.contains("@client_id") && !object.contains("@client_id")) {
        object["@client_id"] = request["@client_id"];
      }
      enqueue(due, object.dump());
    }
    if (rule.answer.isNull()) return;
    json answer = rule.answer.value();
    if (request.contains("@extra")) answer["@extra"] = request["@extra"];
    if (request.contains("@client_id")) answer["@client_id"] = request["@client_id"];
    enqueue(due, answer.dump());
  }

  // "sentMessage": a sendMessage or sendMessageAlbum is answered at once with its messages,
  // pending, which become sent after `delay_ms` under new ids. "chatNotificationSettings": the
  // settings set are reported back as the chat's, as TDLib applies them. "chatHistory": a
  // getChatHistory is answered with its page of the rule's `messages`, which the messages sent
  // to that chat then head.
  void replyFor(const Rule& rule, const json& request) {
    const auto now = Clock::now();
    const json client = request.value("@client_id", json());
    auto send = [&](Clock::time_point due, json object) {
      if (!client.is_null()) object["@client_id"] = client;
      enqueue(due, object.dump());
    };
    auto answer = [&](json object) {
      if (request.contains("@extra")) object["@extra"] = request["@extra"];
      send(now, std::move(object));
    };
    if (rule.reply == "chatHistory") {
      answer(historyPage(rule, request));
      return;
    }
    if (rule.reply == "chatMessage") {
      answer(messageOf(request));
      return;
    }
    if (rule.reply == "chatList") {
      for (const json& update : chatListUpdates(rule)) send(now, update);
      answer({{"@type", "ok"}});
      return;
    }
    if (rule.reply == "chat") {
      const json* chat = listedChat(request.value("chat_id", json()));
      answer(chat ? *chat : error(400, "Chat not found"));
      return;
    }
    if (rule.reply == "localFile") {
      const auto file = _localFiles.find(request.value("file_id", std::int64_t{0}));
      if (file != _localFiles.end()) answer(file->second);
      return;
    }
    if (rule.reply == "scheduledMessages") {
      json messages = json::array();
      for (const auto& message : rule.messages) {
        json body = message.body.value();
        if (body["chat_id"] == request["chat_id"]) messages.push_back(std::move(body));
      }
      answer({{"@type", "messages"}, {"total_count", messages.size()}, {"messages", messages}});
      return;
    }
    if (rule.reply == "scheduleChange") {
      std::vector<json> updates;
      const json result = changeSchedule(request, updates);
      for (const json& update : updates) send(now, update);
      if (result.value("@type", "") != "error") keepChange(rule, requestAsChange(request));
      answer(result);
      return;
    }
    if (rule.reply == "chatRead") {
      if (const auto update = readUpdate(request)) {
        send(now, *update);
        keepChange(rule, *update);
        if (json* chat = listedChat(update->at("chat_id"))) {
          (*chat)["last_read_inbox_message_id"] = update->at("last_read_inbox_message_id");
          (*chat)["unread_count"] = update->at("unread_count");
        }
      }
      answer({{"@type", "ok"}});
      return;
    }
    if (rule.reply == "searchChats") {
      const std::string query = lowered(request.value("query", ""));
      json ids = json::array();
      for (const auto& chat : rule.chats)
        if (lowered(chat.value("title", "")).find(query) != std::string::npos)
          ids.push_back(chat["id"]);
      answer({{"@type", "chats"}, {"total_count", ids.size()}, {"chat_ids", ids}});
      return;
    }
    if (rule.reply == "userByPhoneNumber") {
      const std::string digits = digitsOf(request.value("phone_number", ""));
      for (const auto& user : rule.users) {
        if (!digits.empty() && digitsOf(user.value("phone_number", "")) == digits) {
          answer(user);
          return;
        }
      }
      answer(error(404, "Not Found"));
      return;
    }
    if (rule.reply == "newBasicGroupChat") {
      for (const json& update : newBasicGroup(rule, request)) send(now, update);
      answer({{"@type", "createdBasicGroupChat"},
              {"chat_id", -(kFirstNewGroup + _newGroups)},
              {"failed_to_add_members",
               {{"@type", "failedToAddMembers"}, {"failed_to_add_members", json::array()}}}});
      return;
    }
    if (rule.reply == "chatNotificationSettings") {
      json settings = request["notification_settings"];
      // As TDLib does: a chat on its scope's default mute keeps no mute_for of its own.
      if (settings.value("use_default_mute_for", false)) settings["mute_for"] = 0;
      const json update = {{"@type", "updateChatNotificationSettings"},
                           {"chat_id", request["chat_id"]},
                           {"notification_settings", settings}};
      send(now, update);
      keepChange(rule, update);
      if (json* chat = listedChat(request["chat_id"])) (*chat)["notification_settings"] = settings;
      answer({{"@type", "ok"}});
      return;
    }
    const json inputs = request.contains("input_message_contents")
                            ? request["input_message_contents"]
                            : json::array({request.value("input_message_content", json::object())});
    // A message scheduled for later is no chat's last message.
    const json schedule =
        request.value("options", json::object()).value("scheduling_state", json());
    json pending = json::array();
    for (const auto& input : inputs) {
      json message = {
          {"@type", "message"},
          {"id", ++_pendingIds},
          {"chat_id", request["chat_id"]},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", rule.userId}}},
          {"is_outgoing", true},
          {"date", nowSeconds()},
          {"sending_state", {{"@type", "messageSendingStatePending"}, {"sending_id", 0}}},
          {"content", contentOf(input, kFirstSentFile + _pendingIds)}};
      if (schedule.is_object()) message["scheduling_state"] = schedule;
      if (const json replyTo = request.value("reply_to", json()); replyTo.is_object())
        message["reply_to"] = {{"@type", "messageReplyToMessage"},
                               {"chat_id", request["chat_id"]},
                               {"message_id", replyTo.value("message_id", std::int64_t{0})}};
      send(now, {{"@type", "updateNewMessage"}, {"message", message}});
      if (!schedule.is_object()) send(now, lastMessageUpdate(message));
      pending.push_back(std::move(message));
    }
    if (request.contains("input_message_contents"))
      answer({{"@type", "messages"}, {"total_count", pending.size()}, {"messages", pending}});
    else
      answer(pending.front());
    for (json message : pending) {
      const json oldId = message["id"];
      message.erase("sending_state");
      message["id"] = (++_sentIds) << 20;
      send(now + rule.delay, {{"@type", "updateMessageSendSucceeded"},
                              {"message", message},
                              {"old_message_id", oldId}});
      if (!rule.keep.empty()) {
        message = withKeptFiles(rule, message);
        keepChange(rule, message);
      }
      // Its files are the user's own: a download has them at once.
      addLocalFiles(message);
      if (schedule.is_object()) {
        addToSchedule(message);
        continue;
      }
      const json update = lastMessageUpdate(message);
      send(now + rule.delay, update);
      addToHistory(message);
      if (json* chat = listedChat(message["chat_id"])) {
        (*chat)["last_message"] = message;
        (*chat)["positions"] = update["positions"];
        (*chat)["last_read_outbox_message_id"] = message["id"];
      }
    }
  }

  // "chatList": the rule's `emit` (the users and groups the chats name), then each of its
  // `chats` as they stand, as TDLib reports them to a new client: the chat, then its place in
  // the main list with its last message.
  static std::vector<json> chatListUpdates(const Rule& rule) {
    std::vector<json> updates;
    for (const json& item : rule.emit.value()) updates.push_back(item);
    for (json chat : rule.chats) {
      chat["positions"] = json::array();
      chat.erase("last_message");
      updates.push_back({{"@type", "updateNewChat"}, {"chat", std::move(chat)}});
    }
    for (const json& chat : rule.chats) {
      updates.push_back({{"@type", "updateChatAddedToList"},
                         {"chat_id", chat["id"]},
                         {"chat_list", {{"@type", "chatListMain"}}}});
      updates.push_back({{"@type", "updateChatLastMessage"},
                         {"chat_id", chat["id"]},
                         {"last_message", chat.value("last_message", json())},
                         {"positions", chat.value("positions", json::array())}});
    }
    return updates;
  }

  // The chat of a "chatList" rule with `chatId`, as it stands; none when no list holds it.
  json* listedChat(const json& chatId) {
    for (auto& rule : _rules) {
      if (rule.reply != "chatList") continue;
      for (auto& chat : rule.chats)
        if (chat["id"] == chatId) return &chat;
    }
    return nullptr;
  }

  // "chatMessage": the message of a getMessage from its chat's history.
  json messageOf(const json& request) {
    const json chatId = request.value("chat_id", json());
    const json id = request.value("message_id", json());
    for (const auto& rule : _rules) {
      if (rule.reply != "chatHistory" || rule.on.value("chat_id", json()) != chatId) continue;
      const json page = historyPage(rule, {{"from_message_id", id}, {"offset", -1}, {"limit", 1}});
      for (const json& message : page.value("messages", json::array()))
        if (message["id"] == id) return message;
    }
    return error(404, "Not Found");
  }

  // Every file among `node`'s that is complete on disk, for downloadFile to hand out.
  void addLocalFiles(const json& node) {
    if (node.is_object() && node.value("@type", "") == "file" &&
        node.value("local", json::object()).value("is_downloading_completed", false)) {
      _localFiles[node.value("id", std::int64_t{0})] = node;
      return;
    }
    if (node.is_structured())
      for (const auto& child : node) addLocalFiles(child);
  }

  // The rule of the scheduled messages, if the script has one.
  Rule* scheduleRule() {
    for (auto& rule : _rules)
      if (rule.reply == "scheduledMessages") return &rule;
    return nullptr;
  }

  void addToSchedule(const json& message) {
    if (Rule* schedule = scheduleRule()) schedule->messages.emplace_back(message);
  }

  // "scheduleChange": an editMessageText, editMessageSchedulingState or deleteMessages of
  // scheduled messages applied to the schedule, as TDLib answers it (the edited message, or ok);
  // `updates` gets what TDLib reports of it. Error 400 for a message not scheduled.
  json changeSchedule(const json& request, std::vector<json>& updates) {
    Rule* schedule = scheduleRule();
    if (!schedule) return error(400, "Message not found");
    auto& messages = schedule->messages;
    const json chatId = request.value("chat_id", json());
    const auto scheduled = [&](const json& id) {
      return std::ranges::find_if(messages, [&](const StoredMessage& message) {
        return json(message.id) == id && message.body.value()["chat_id"] == chatId;
      });
    };
    const std::string type = request.value("@type", "");
    if (type == "deleteMessages") {
      json deleted = json::array();
      for (const auto& id : request.value("message_ids", json::array())) {
        if (const auto found = scheduled(id); found != messages.end()) {
          messages.erase(found);
          deleted.push_back(id);
        }
      }
      if (deleted.empty()) return error(400, "Message not found");
      updates.push_back(deletedUpdate(chatId, deleted));
      return {{"@type", "ok"}};
    }
    const auto found = scheduled(request.value("message_id", json()));
    if (found == messages.end()) return error(400, "Message not found");
    json message = found->body.value();
    if (type == "editMessageText") {
      message["content"]["text"] = request["input_message_content"]["text"];
      *found = StoredMessage(message);
      return message;
    }
    // A message without a scheduling state is sent at once: it leaves the schedule.
    if (const json state = request.value("scheduling_state", json()); state.is_object()) {
      message["scheduling_state"] = state;
      *found = StoredMessage(message);
    } else {
      messages.erase(found);
      updates.push_back(deletedUpdate(chatId, json::array({message["id"]})));
    }
    return {{"@type", "ok"}};
  }

  static json deletedUpdate(const json& chatId, const json& messageIds) {
    return {{"@type", "updateDeleteMessages"},
            {"chat_id", chatId},
            {"message_ids", messageIds},
            {"is_permanent", true},
            {"from_cache", false}};
  }

  // A request as the keep file holds it: without what only this client's connection means.
  static json requestAsChange(json request) {
    request.erase("@extra");
    request.erase("@client_id");
    return request;
  }

  // "newBasicGroupChat": a group of the request's title and users, in the main list from now
  // on with its creation as its last message; its chat, group and history are answered from
  // then on.
  std::vector<json> newBasicGroup(const Rule& rule, const json& request) {
    const std::int64_t groupId = kFirstNewGroup + ++_newGroups;
    const std::int64_t chatId = -groupId;
    const json title = request.value("title", "");
    json members = json::array();
    members.push_back({{"@type", "chatMember"},
                       {"member_id", {{"@type", "messageSenderUser"}, {"user_id", rule.userId}}},
                       {"joined_chat_date", nowSeconds()},
                       {"status", {{"@type", "chatMemberStatusCreator"}}}});
    for (const auto& userId : request.value("user_ids", json::array()))
      members.push_back({{"@type", "chatMember"},
                         {"member_id", {{"@type", "messageSenderUser"}, {"user_id", userId}}},
                         {"joined_chat_date", nowSeconds()},
                         {"status", {{"@type", "chatMemberStatusMember"}}}});
    const json group = {{"@type", "basicGroup"},
                        {"id", groupId},
                        {"member_count", members.size()},
                        {"status", {{"@type", "chatMemberStatusCreator"}}},
                        {"is_active", true}};
    const json created = {{"@type", "message"},
                          {"id", ++_sentIds << 20},
                          {"chat_id", chatId},
                          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", rule.userId}}},
                          {"is_outgoing", true},
                          {"date", nowSeconds()},
                          {"content",
                           {{"@type", "messageBasicGroupChatCreate"},
                            {"title", title},
                            {"member_user_ids", request.value("user_ids", json::array())}}}};
    const json chat = {
        {"@type", "chat"},
        {"id", chatId},
        {"type", {{"@type", "chatTypeBasicGroup"}, {"basic_group_id", groupId}}},
        {"title", title},
        {"positions", json::array()},
        {"unread_count", 0},
        {"last_read_inbox_message_id", created["id"]},
        {"last_read_outbox_message_id", created["id"]},
        {"notification_settings",
         {{"@type", "chatNotificationSettings"}, {"use_default_mute_for", true}, {"mute_for", 0}}},
        {"permissions", {{"@type", "chatPermissions"}, {"can_send_basic_messages", true}}}};
    for (auto& other : _rules)
      if (other.reply == "searchChats") other.chats.push_back({{"id", chatId}, {"title", title}});
    const json update = lastMessageUpdate(created);
    json listed = chat;
    listed["positions"] = update["positions"];
    listed["last_message"] = created;
    const auto answering = [](json on, const json& answer) {
      Rule rule;
      rule.on = std::move(on);
      rule.answer = StoredJson(answer);
      rule.repeat = true;
      return rule;
    };
    Rule history;
    history.on = {{"@type", "getChatHistory"}, {"chat_id", chatId}};
    history.reply = "chatHistory";
    history.messages.emplace_back(created);
    history.repeat = true;
    // Ahead of the script's catch-all rules.
    _rules.push_front(std::move(history));
    _rules.push_front(answering({{"@type", "getChat"}, {"chat_id", chatId}}, listed));
    _rules.push_front(answering({{"@type", "getBasicGroup"}, {"basic_group_id", groupId}}, group));
    _rules.push_front(answering({{"@type", "getBasicGroupFullInfo"}, {"basic_group_id", groupId}},
                                {{"@type", "basicGroupFullInfo"},
                                 {"description", ""},
                                 {"creator_user_id", rule.userId},
                                 {"members", members}}));
    return {{{"@type", "updateBasicGroup"}, {"basic_group", group}},
            {{"@type", "updateNewChat"}, {"chat", chat}},
            {{"@type", "updateChatAddedToList"},
             {"chat_id", chatId},
             {"chat_list", {{"@type", "chatListMain"}}}},
            update};
  }

  // The page of the rule's history: its `messages`, then `earlier.count` older ones made only as
  // a page holds them, ten minutes apart, from `earlier.senders` in turn, their texts from
  // `earlier.lines` in turn, each ending in its place counted from the oldest: "(1)" the first.
  static json historyPage(const Rule& rule, const json& request) {
    const auto& given = rule.messages;
    const auto size = static_cast<std::int64_t>(given.size());
    std::int64_t made = rule.earlier.value("count", std::int64_t{0});
    const json senders = rule.earlier.value("senders", json::array());
    const json lines = rule.earlier.value("lines", json::array());
    if (given.empty() || senders.empty() || lines.empty()) made = 0;
    const json oldest = given.empty() ? json::object() : given.back().body.value();
    const auto oldestId = oldest.value("id", std::int64_t{0});
    const auto oldestDate = oldest.value("date", std::int64_t{0});
    const auto idAt = [&](std::int64_t i) {
      return i < size ? given[std::size_t(i)].id : oldestId - (i - size + 1);
    };
    const auto messageAt = [&](std::int64_t i) -> json {
      if (i < size) return given[std::size_t(i)].body.value();
      const std::int64_t back = i - size + 1;
      const json sender = senders[std::size_t(back) % senders.size()];
      const std::string text = lines[std::size_t(back) % lines.size()].get<std::string>() + " (" +
                               std::to_string(made - back + 1) + ")";
      return {
          {"@type", "message"},
          {"id", oldestId - back},
          {"chat_id", oldest["chat_id"]},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", sender}}},
          {"is_outgoing", sender == rule.userId},
          {"date", oldestDate - back * 600},
          {"content",
           {{"@type", "messageText"},
            {"text", {{"@type", "formattedText"}, {"text", text}, {"entities", json::array()}}}}}};
    };
    return lumra::testing::chatHistoryPage(size + made, idAt, messageAt, request);
  }

  // The chat's inbox read up to the newest message viewed, as TDLib reports it, the incoming
  // messages after it unread; none when that is no further than read before.
  std::optional<json> readUpdate(const json& request) {
    const json chatId = request.value("chat_id", json());
    std::int64_t newest = 0;
    for (const auto& id : request.value("message_ids", json::array()))
      newest = std::max(newest, id.get<std::int64_t>());
    auto& readUpTo = _readUpTo[chatId.dump()];
    if (newest <= readUpTo) return std::nullopt;
    readUpTo = newest;
    int unread = 0;
    for (const auto& rule : _rules) {
      if (rule.reply != "chatHistory" || rule.on.value("chat_id", json()) != chatId) continue;
      for (const auto& message : rule.messages)
        if (message.id > newest && !message.outgoing) ++unread;
    }
    return json{{"@type", "updateChatReadInbox"},
                {"chat_id", chatId},
                {"last_read_inbox_message_id", newest},
                {"unread_count", unread}};
  }

  // Appends `change` to the rule's `keep` file, a JSON line each.
  static void keepChange(const Rule& rule, const json& change) {
    if (rule.keep.empty()) return;
    std::ofstream out(rule.keep, std::ios::app);
    out << change.dump() << '\n';
  }

  // `message` over copies of its local files beside the rule's `keep` file: the file the user
  // sent may not outlive the run (a pasted picture's is temporary).
  static json withKeptFiles(const Rule& rule, json message) {
    const std::filesystem::path folder = rule.keep + ".files";
    const std::string prefix = std::to_string(message.value("id", std::int64_t{0})) + "-";
    std::function<void(json&)> visit = [&](json& node) {
      if (node.is_object() && node.value("@type", "") == "localFile") {
        const std::filesystem::path path = node.value("path", "");
        const auto copy = folder / (prefix + path.filename().string());
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (!path.empty() &&
            std::filesystem::copy_file(path, copy,
                                       std::filesystem::copy_options::overwrite_existing, error))
          node["path"] = copy.string();
        return;
      }
      if (node.is_structured())
        for (auto& child : node) visit(child);
    };
    visit(message);
    return message;
  }

  // A sent message heads its chat's history from then on.
  void addToHistory(const json& message) {
    for (auto& rule : _rules) {
      if (rule.reply == "chatHistory" && rule.on.value("chat_id", json()) == message["chat_id"])
        rule.messages.insert(rule.messages.begin(), StoredMessage(message));
    }
  }

  json lastMessageUpdate(const json& message) {
    return {{"@type", "updateChatLastMessage"},
            {"chat_id", message["chat_id"]},
            {"last_message", message},
            {"positions",
             {{{"@type", "chatPosition"},
               {"list", {{"@type", "chatListMain"}}},
               {"order", std::to_string(nowSeconds() * 1000 + (++_orders % 1000))},
               {"is_pinned", false}}}}};
  }

  void enqueue(Clock::time_point due, std::string text) {
    _queue.emplace(std::make_pair(due, _sequence++), std::move(text));
  }

  std::mutex _mutex;
  std::condition_variable _wake;
  // Rules added while playing go in front; references to the others stay valid.
  std::deque<Rule> _rules;
  std::map<std::pair<Clock::time_point, std::uint64_t>, std::string> _queue;
  std::uint64_t _sequence = 0;
  std::int64_t _pendingIds = 0;
  std::int64_t _sentIds = 1 << 12;
  std::int64_t _orders = 0;
  static constexpr std::int64_t kFirstNewGroup = 3'000'000;
  // Files of sent messages count from here, one per message.
  static constexpr std::int64_t kFirstSentFile = 4'000'000;
  std::int64_t _newGroups = 0;
  int _lastClientId = 0;
  std::set<int> _startedClients;
  std::map<std::string, std::int64_t> _readUpTo;  // by chat id
  std::map<std::int64_t, json> _localFiles;       // by file id
  // Every request so far, as the text of a JSON array without its brackets.
  std::string _sent;
  std::string _received;
  std::string _executed;
  std::string _sentText;
};

Fake& fake() {
  // Never destroyed: a reader thread may still be waiting in td_receive while the process exits.
  static auto* instance = new Fake;
  return *instance;
}

}  // namespace

FAKE_TDJSON_EXPORT int td_create_client_id() {
  return fake().createClientId();
}
FAKE_TDJSON_EXPORT void td_send(int client_id, const char* request) {
  fake().send(client_id, request);
}
FAKE_TDJSON_EXPORT const char* td_receive(double timeout) {
  return fake().receive(timeout);
}
FAKE_TDJSON_EXPORT const char* td_execute(const char* request) {
  return fake().execute(request);
}

FAKE_TDJSON_EXPORT int fake_tdjson_play(const char* script) {
  return fake().play(script) ? 0 : -1;
}
FAKE_TDJSON_EXPORT const char* fake_tdjson_sent() {
  return fake().sent();
}
FAKE_TDJSON_EXPORT int fake_tdjson_pending() {
  return fake().pending();
}
FAKE_TDJSON_EXPORT void fake_tdjson_log_out(int client_id) {
  fake().logOut(client_id);
}
