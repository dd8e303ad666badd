// TDLib objects per second from td_receive to a subscriber on the GUI thread, against the
// scripted library emitting a mix of 1-4 KB updates such as a busy account gets at sign-in.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLibrary>
#include <chrono>
#include <nlohmann/json.hpp>
#include <random>

#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/tdlib/td_json_library.h"

namespace {

using lumra::telegram::TdJsonLibrary;
using lumra::telegram::TdlibReceiveManager;
using nlohmann::json;

constexpr int kObjects = 5000;
const QString kLibrary = QStringLiteral(LUMRA_FAKE_TDJSON_PATH);

std::string text(std::mt19937& random, int length) {
  static const char words[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
  std::string out;
  while (int(out.size()) < length) out += words[random() % (sizeof(words) - 1)];
  return out;
}

json message(std::mt19937& random, std::int64_t chatId) {
  return {{"@type", "message"},
          {"id", std::int64_t(random()) << 20},
          {"chat_id", chatId},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", random() % 100000}}},
          {"date", 1700000000 + random() % 100000},
          {"is_outgoing", random() % 2 == 0},
          {"can_be_edited", false},
          {"interaction_info", nullptr},
          {"content",
           {{"@type", "messageText"},
            {"text",
             {{"@type", "formattedText"},
              {"text", text(random, 700 + random() % 2500)},
              {"entities", json::array({{{"@type", "textEntity"},
                                         {"offset", 0},
                                         {"length", 5},
                                         {"type", {{"@type", "textEntityTypeBold"}}}}})}}}}}};
}

// The mix: new messages, last-message changes, users and read states.
std::string updatesScript() {
  std::mt19937 random(7);
  json objects = json::array();
  for (int i = 0; i < kObjects; ++i) {
    const std::int64_t chat = -1000000000000 - std::int64_t(random() % 500);
    switch (i % 4) {
      case 0:
        objects.push_back({{"@type", "updateNewMessage"}, {"message", message(random, chat)}});
        break;
      case 1:
        objects.push_back({{"@type", "updateChatLastMessage"},
                           {"chat_id", chat},
                           {"last_message", message(random, chat)},
                           {"positions", json::array()}});
        break;
      case 2:
        objects.push_back(
            {{"@type", "updateUser"},
             {"user",
              {{"@type", "user"},
               {"id", random() % 100000},
               {"first_name", text(random, 12)},
               {"last_name", text(random, 12)},
               {"usernames", {{"@type", "usernames"}, {"active_usernames", {"someone"}}}},
               {"phone_number", "15550100"},
               {"status", {{"@type", "userStatusRecently"}}},
               {"profile_photo", nullptr},
               {"emoji_status", nullptr},
               {"is_contact", true},
               {"restriction_reason", text(random, 900)},
               {"type", {{"@type", "userTypeRegular"}}}}}});
        break;
      default:
        objects.push_back({{"@type", "updateChatReadInbox"},
                           {"chat_id", chat},
                           {"last_read_inbox_message_id", std::int64_t(random()) << 20},
                           {"unread_count", random() % 50},
                           {"draft_note", text(random, 1000 + random() % 2000)}});
    }
  }
  return json{{"emit", objects}}.dump();
}

const std::string& script() {
  static const std::string text = updatesScript();
  return text;
}

void play(const std::string& text) {
  static QLibrary fake(kLibrary);
  auto fn = reinterpret_cast<int (*)(const char*)>(fake.resolve("fake_tdjson_play"));
  fn(text.c_str());
}

// Baseline: the reader's own share, td_receive and one JSON decode per object.
void BM_ReceiveAndDecode(benchmark::State& state) {
  auto library = TdJsonLibrary::open(kLibrary);
  for (auto _ : state) {
    play(script());
    const auto start = std::chrono::steady_clock::now();
    for (int received = 0; received < kObjects;) {
      auto text = library->receive(0.1);
      if (!text) continue;
      benchmark::DoNotOptimize(json::parse(*text));
      ++received;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReceiveAndDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole road: reader, registrant fan-out and a subscriber on the GUI thread's event loop.
void BM_PipelineToGuiSubscriber(benchmark::State& state) {
  play("");
  TdlibReceiveManager manager(kLibrary);
  QEventLoop loop;
  int received = 0;
  auto sub = manager.listen([&](const json&) {
    if (++received == kObjects) loop.quit();
  });
  while (!manager.online()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  for (auto _ : state) {
    received = 0;
    play(script());
    const auto start = std::chrono::steady_clock::now();
    loop.exec();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PipelineToGuiSubscriber)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
