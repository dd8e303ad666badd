#include "platform/process/termination_requests.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/test_support.h"

namespace lumra::platform {
namespace {

// Without it SIGTERM ends the process on the spot, leaving the browser behind.
TEST(TerminationRequestsTest, SigtermReachesTheEventLoopUntilTheWatchEnds) {
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    int requests = 0;
    TerminationRequests termination([&] { ++requests; });
    ::raise(SIGTERM);
    EXPECT_EQ(requests, 0) << "not inside the signal handler";
    testing::waitUntil([&] { return requests == 1; });
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace lumra::platform
