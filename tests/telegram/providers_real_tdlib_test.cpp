// The providers against the real library, offline: without a signed-in account TDLib refuses
// chat and message requests with 401.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_support.h"
#include "telegram/engine/client/tdlib_client.h"
#include "telegram/engine/providers/chat_lists_provider.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;

// Points both directories into the test's temporary directory and turns the databases off, so a
// run neither finds nor leaves state elsewhere. The paths are copied into the JSON, but the
// directory itself has to outlive the client that uses it.
json parameters(const testing::TempDir& dir) {
  // TDLib refuses an API id of 0; these placeholders are never sent anywhere offline.
  return {{"@type", "setTdlibParameters"},
          {"use_test_dc", false},
          {"database_directory", dir.file("db").toStdString()},
          {"files_directory", dir.file("files").toStdString()},
          {"database_encryption_key", ""},
          {"use_file_database", false},
          {"use_chat_info_database", false},
          {"use_message_database", false},
          {"use_secret_chats", false},
          {"api_id", 1},
          {"api_hash", "0123456789abcdef0123456789abcdef"},
          {"system_language_code", "en"},
          {"device_model", "Desktop"},
          {"system_version", "Linux"},
          {"application_version", "1.0"}};
}

// Allows 15 seconds because the answer comes from the real library on its own threads. If the task
// succeeds, a test failure is recorded and an empty exception returned, so the checks that follow
// still run.
template <typename T>
TdlibCoreException slowFailureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task), 15s);
  } catch (const TdlibCoreException& e) {
    return e;
  }
  ADD_FAILURE() << "the request did not fail";
  return TdlibCoreException("", "");
}

// Runs the stack in its working order: subscribe the manager, start a client on it, attach the
// providers, hand TDLib its parameters, then send requests. The teardown at the end undoes this in
// reverse.
TEST(ProvidersRealTdlibTest, UnauthorizedRequestsFailWithTdlibsErrorAndTheirSource) {
  testing::quietRealTdlib();
  testing::EngineLogCapture log;
  testing::TempDir dir;
  auto manager = std::make_unique<TdlibReceiveManager>(testing::realTdjsonPath());
  ASSERT_TRUE(await(manager->subscribe()));
  // The client receives a plain pointer to the manager, so the manager has to outlive it; the
  // resets at the end keep to that order.
  auto client = await(TdlibClient::start(manager.get(), testing::realTdjsonPath()));
  const TdlibToolbox box(*client);
  ChatsProvider chats;
  MessagesProvider messages;
  ChatListsProvider lists;
  for (TdlibDataProvider* provider :
       std::initializer_list<TdlibDataProvider*>{&chats, &messages, &lists}) {
    await(provider->attach(box));
  }
  // TDLib wants its parameters before it handles other account requests. The "ok" means only that
  // they were accepted: nobody is signed in, which is why the requests below get 401.
  const auto accepted = await(client->invoke(parameters(dir)), 15s);
  ASSERT_TRUE(accepted);
  ASSERT_EQ((*accepted)["@type"], "ok") << accepted->dump();

  const auto chat = slowFailureOf(chats.getChat(777));
  const auto history = slowFailureOf(messages.getHistory(777, 0, 0));
  const auto loading = slowFailureOf(lists.requestLoadingMoreChats());
  // The code, the text and the client id have to survive the way through each provider, whichever
  // path the request takes.
  for (const auto* e : {&chat, &history, &loading}) {
    EXPECT_EQ(e->code(), 401);
    EXPECT_EQ(e->message(), "Unauthorized");
    EXPECT_EQ(e->clientId(), client->clientId());
  }
  EXPECT_EQ(chat.source(), "TdlibGetWrapper");
  EXPECT_EQ(history.source(), "TdlibGetWrapper");
  // This request does not report the typed wrapper as its source but the provider itself, so the
  // failure can still be traced to its origin.
  EXPECT_EQ(loading.source(), "ChatListsProvider");
  EXPECT_TRUE(log.lines().contains("TdlibGetWrapper Failed to get Chat [401]: Unauthorized"));
  EXPECT_TRUE(log.lines().contains("TdlibGetWrapper Failed to get Messages [401]: Unauthorized"));

  // The providers let go while the client is still running. After that the client is closed and
  // destroyed, then the manager, and the final wait keeps a dying pipeline from reaching into the
  // next test.
  for (TdlibDataProvider* provider :
       std::initializer_list<TdlibDataProvider*>{&chats, &messages, &lists}) {
    await(provider->detach());
  }
  await(client->close(), 15s);
  client.reset();
  manager.reset();
  testing::waitForPipelineGone();
}

}  // namespace
}  // namespace lumra::telegram
