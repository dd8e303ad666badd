#include "core/next_emission.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lumra::core {
namespace {

using namespace std::chrono_literals;
using testing::await;

TEST(NextEmissionTest, EmissionsBeforeTheWaiterResumesWakeItOnceAndNoLaterWait) {
  QObject sender;
  auto first = nextEmission(&sender, &QObject::objectNameChanged, 5s);
  // Both come before the event loop runs, as a reply's last data and its end do.
  sender.setObjectName("a");
  sender.setObjectName("b");
  EXPECT_TRUE(await(std::move(first)));

  auto second = nextEmission(&sender, &QObject::objectNameChanged, 100ms);
  EXPECT_FALSE(await(std::move(second)));
}

TEST(NextEmissionTest, TimeOutAndDestroyedSenderEndTheWaitWithFalse) {
  QObject sender;
  EXPECT_FALSE(await(nextEmission(&sender, &QObject::objectNameChanged, 20ms)));

  auto doomed = std::make_unique<QObject>();
  auto waiting = nextEmission(doomed.get(), &QObject::objectNameChanged);
  doomed.reset();
  EXPECT_FALSE(await(std::move(waiting)));
}

}  // namespace
}  // namespace lumra::core
