#include "platform/process/termination_requests.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>

#include "support/test_support.h"

namespace lumra::platform {
namespace {

struct SignalCase {
  int signal;
  const char* name;
};

class TerminationRequestsTest : public ::testing::TestWithParam<SignalCase> {};

// Without it the signal ends the process on the spot, leaving the browser behind.
TEST_P(TerminationRequestsTest, TheSignalReachesTheEventLoopAndALaterOneCannotCutTheQuitShort) {
  const int signal = GetParam().signal;
  struct sigaction before {};
  ::sigaction(signal, nullptr, &before);
  int requests = 0;
  {
    TerminationRequests termination([&] { ++requests; });
    ::raise(signal);
    EXPECT_EQ(requests, 0) << "not inside the signal handler";
    testing::waitUntil([&] { return requests == 1; });
  }
  // The app tears down after the watch has gone: a hangup reaching the whole job, or a second
  // `kill`, arrives then. Left to its earlier handling it would end this process.
  ::raise(signal);
  QCoreApplication::processEvents();
  EXPECT_EQ(requests, 1);
  ::sigaction(signal, &before, nullptr);
}

TEST_P(TerminationRequestsTest, AWatchThatHeardNothingGivesTheSignalBackOnceDestroyed) {
  const int signal = GetParam().signal;
  struct sigaction before {};
  ::sigaction(signal, nullptr, &before);
  { TerminationRequests termination([] {}); }
  struct sigaction after {};
  ::sigaction(signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationRequestsTest,
                         ::testing::Values(SignalCase{SIGTERM, "Term"}, SignalCase{SIGHUP, "Hup"},
                                           SignalCase{SIGINT, "Int"}),
                         [](const auto& info) { return std::string(info.param.name); });

// As under nohup, or in a background job of a script.
TEST(TerminationRequestsIgnoredTest, AHangupOrInterruptIgnoredBeforeStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT}) {
    const auto previous = std::signal(signal, SIG_IGN);
    {
      int requests = 0;
      TerminationRequests termination([&] { ++requests; });
      struct sigaction now {};
      ::sigaction(signal, nullptr, &now);
      EXPECT_EQ(now.sa_handler, SIG_IGN) << signal;
    }
    std::signal(signal, previous);
  }
}

}  // namespace
}  // namespace lumra::platform
