// Queries on a generated Messages database of 200,000 messages in 2,000 chats.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "imessage/db_queries/chats_queries.h"
#include "imessage/db_queries/messages_queries.h"
#include "testing/messages_fixture/messages_scenarios.h"

namespace {

using lumra::core::db::Connection;
using namespace lumra::imessage;

const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
constexpr int kChats = 2000;
constexpr int kMessagesPerChat = 100;

struct GeneratedDatabase {
  QTemporaryDir dir;
  std::string path = dir.filePath("chat.db").toStdString();
  Connection reader;

  GeneratedDatabase() {
    {
      lumra::testing::MessagesFixture fixture(path);
      lumra::testing::addBulk(fixture, kChats, kMessagesPerChat, kStart);
    }
    reader = Connection::open(path, lumra::core::db::OpenMode::readOnly);
  }
};

GeneratedDatabase& generatedDatabase() {
  static GeneratedDatabase instance;
  return instance;
}

// A page of the chat list as the inbox reads it: 10 chats with last message and participants.
void BM_GetChatsPage(benchmark::State& state) {
  auto& db = generatedDatabase().reader;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ChatsQueries::getChats(db, {.limit = 10}));
  }
}
BENCHMARK(BM_GetChatsPage)->Unit(benchmark::kMillisecond);

// The whole chat list in one query, without the per-chat look-ups.
void BM_GetAllChats(benchmark::State& state) {
  auto& db = generatedDatabase().reader;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ChatsQueries::getChats(db, {.withParticipants = false, .withLastMessage = false}));
  }
}
BENCHMARK(BM_GetAllChats)->Unit(benchmark::kMillisecond);

// A page of 30 messages with handles and attachments, and their texts.
void BM_MessagesPage(benchmark::State& state) {
  auto& db = generatedDatabase().reader;
  int chat = 0;
  for (auto _ : state) {
    const QString guid = "iMessage;-;+1555" + QString::number(1'000'000 + chat++ % kChats);
    auto page = MessagesQueries::getMessages(db, {.chatGuid = guid, .limit = 30});
    for (const auto& message : page.items) benchmark::DoNotOptimize(message.universalText());
  }
}
BENCHMARK(BM_MessagesPage)->Unit(benchmark::kMillisecond);

void BM_CountAfterDate(benchmark::State& state) {
  auto& db = generatedDatabase().reader;
  int chat = 0;
  const auto middle = kStart.addSecs(kChats * kMessagesPerChat / 2);
  for (auto _ : state) {
    const QString guid = "iMessage;-;+1555" + QString::number(1'000'000 + chat++ % kChats);
    benchmark::DoNotOptimize(MessagesQueries::getMessagesCountAfterDate(db, guid, middle));
  }
}
BENCHMARK(BM_CountAfterDate)->Unit(benchmark::kMicrosecond);

}  // namespace
