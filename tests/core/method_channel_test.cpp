/*
 * Runs calls between two channels of the same name on one messenger, one side calling and the
 * other handling. A handler answers through the MethodResult it is given, and the caller's awaited
 * task then yields the value or throws a typed error. The tests cover values, errors, absent
 * handlers, answers from another thread and calls dropped unanswered.
 */
#include "core/channel/method_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "core/gui_thread.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using json = nlohmann::json;

struct Resumed {
  json value;
  bool onGuiThread = false;
};

// The thread is read after the co_await, so it is the one the coroutine resumed on. The channel is
// held by pointer and must outlive the task; the method name lives in the coroutine's frame.
QCoro::Task<Resumed> invokeAndNoteThread(const MethodChannel* channel, std::string method) {
  json value = co_await channel->invokeMethod(std::move(method));
  co_return Resumed{std::move(value), isGuiThread()};
}

// The messenger is declared first, so it is built before the channels that refer to it and
// destroyed after them.
class MethodChannelTest : public ::testing::Test {
 protected:
  ChannelMessenger messenger;
  MethodChannel caller{"host_channel", messenger};
  MethodChannel host{"host_channel", messenger};
};

TEST_F(MethodChannelTest, HandlerValueComesBackWithTheArguments) {
  host.setMethodCallHandler([](const MethodCall& call, MethodResult result) {
    result.success(json{{"method", call.method}, {"echo", call.arguments}});
  });
  const json arguments{{"ids", {1, 2}}, {"flag", true}, {"name", "x"}, {"none", nullptr}};
  EXPECT_EQ(testing::await(caller.invokeMethod("echo", arguments)),
            (json{{"method", "echo"}, {"echo", arguments}}));
}

TEST_F(MethodChannelTest, ErrorsAndMissingHandlersFailTheCall) {
  host.setMethodCallHandler([](const MethodCall& call, MethodResult result) {
    if (call.method == "fail") {
      result.error("ACCESS_DENIED", "No access", json{{"path", "/x"}});
    } else {
      result.notImplemented();
    }
  });
  // Caught by hand because the code, message and details are checked, not just the type.
  try {
    testing::await(caller.invokeMethod("fail"));
    FAIL() << "no error";
  } catch (const MethodChannelError& error) {
    EXPECT_EQ(error.code(), "ACCESS_DENIED");
    EXPECT_EQ(error.message(), "No access");
    EXPECT_EQ(error.details(), (json{{"path", "/x"}}));
  }
  EXPECT_THROW(testing::await(caller.invokeMethod("other")), MethodNotImplementedError);
  // A name without any handler fails with the same error as a handler that declines the method.
  MethodChannel unhandled("nobody_listens", messenger);
  EXPECT_THROW(testing::await(unhandled.invokeMethod("any")), MethodNotImplementedError);
}

TEST_F(MethodChannelTest, EachCallIsAnsweredExactlyOnce) {
  // An answer from another thread resumes the caller on the GUI thread; a second answer is
  // dropped.
  std::thread answering;
  host.setMethodCallHandler([&](const MethodCall&, MethodResult result) {
    // The thread keeps its own copy of the result, so the handler returning does not count as
    // dropping the call.
    answering = std::thread([result] {
      result.success(1);
      result.error("LATE", "too late");
    });
  });
  const Resumed resumed = testing::await(invokeAndNoteThread(&caller, "later"));
  // Waits until the second answer has been made as well; destroying a std::thread that is still
  // joinable would end the program.
  answering.join();
  EXPECT_EQ(resumed.value, 1);
  EXPECT_TRUE(resumed.onGuiThread);

  // A handler that drops the call without answering fails it instead of leaving it hanging.
  host.setMethodCallHandler([](const MethodCall&, MethodResult) {});
  try {
    testing::await(caller.invokeMethod("dropped"));
    FAIL() << "no error";
  } catch (const MethodChannelError& error) {
    EXPECT_EQ(error.code(), MethodResult::kNoAnswerCode);
  }
}

}  // namespace
}  // namespace lumra::core
