#include "imessage/module/sliced_release.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <numeric>
#include <vector>

namespace lumra::imessage {
namespace {

using namespace std::chrono_literals;

// Frees `count` objects, each taking `cost` of the GUI thread; answers how many each turn freed.
std::vector<std::size_t> freedPerTurn(std::size_t count, std::chrono::microseconds cost,
                                      std::size_t perTurn, std::chrono::microseconds budget) {
  auto left = std::make_shared<std::size_t>(count);
  SlicedRelease::start(
      [left, cost] {
        const auto until = std::chrono::steady_clock::now() + cost;
        while (std::chrono::steady_clock::now() < until) {
        }
        return --*left > 0;
      },
      perTurn, budget);
  std::vector<std::size_t> freed;
  for (int turn = 0; turn < 100 && *left > 0; ++turn) {
    const auto before = *left;
    QCoreApplication::processEvents();
    freed.push_back(before - *left);
  }
  return freed;
}

TEST(SlicedReleaseTest, ATurnFreesItsShareOfQuickObjects) {
  EXPECT_EQ(freedPerTurn(250, 0us, 100, 1h), (std::vector<std::size_t>{100, 100, 50}));
}

TEST(SlicedReleaseTest, ATurnStopsFreeingOnceItsBudgetHasPassed) {
  // Slow objects: three fit in the budget's 5 ms, fewer on a loaded machine.
  const auto freed = freedPerTurn(10, 2ms, 100, 5ms);
  EXPECT_EQ(std::accumulate(freed.begin(), freed.end(), std::size_t{0}), 10u);
  EXPECT_GE(freed.size(), 4u) << "in turns of at most three";
  for (const auto inTurn : freed) {
    EXPECT_GE(inTurn, 1u);
    EXPECT_LE(inTurn, 3u);
  }
}

}  // namespace
}  // namespace lumra::imessage
