#include <gtest/gtest.h>

#include <QTimer>

#include "core/next_page_request.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using List = PagingController<int, int>;

// A chat view waits for its older page through this; a log-out disposes or frees the list
// while the page loads, and the wait must end then too, or its frame stays suspended for good.
TEST(NextPageRequestTest, TheWaitEndsHoweverTheRequestEndsAndWhenTheListGoesMeanwhile) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<List>&)> endRequest;
    PageRequestEnd expected;
  };
  const Case cases[] = {
      {"page loaded", [](auto& list) { list->appendPage({1, 2}, 2); }, PageRequestEnd::loaded},
      {"load failed",
       [](auto& list) { list->setError(std::make_exception_ptr(std::runtime_error("offline"))); },
       PageRequestEnd::failed},
      {"list disposed", [](auto& list) { list->dispose(); }, PageRequestEnd::listGone},
      {"list destroyed", [](auto& list) { list.reset(); }, PageRequestEnd::listGone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = std::make_unique<List>(0);
    bool asked = false;
    list->setPageLoader([&](int) { asked = true; });
    std::optional<PageRequestEnd> end;
    const auto wait = [&]() -> QCoro::Task<> { end = co_await requestNextPageAndWait(*list); };
    auto waiting = wait();
    ASSERT_TRUE(asked);
    QTimer::singleShot(0, [&] { c.endRequest(list); });
    testing::waitUntil([&] { return end.has_value(); });
    EXPECT_EQ(*end, c.expected);
  }
}

}  // namespace
}  // namespace lumra::core
