#pragma once

#include <QCoroTask>

#include "core/completer.h"
#include "core/errors.h"
#include "core/paging_controller.h"

namespace lumra::core {

// How a request for a list's next page ended.
enum class PageRequestEnd { loaded, failed, listGone };

// Asks `list` for its next page (or joins the request already running) and completes once
// that request has ended. A list disposed or destroyed meanwhile never tells of it again, so
// that also ends the wait, as listGone; `list` may then be gone, and is not read after the wait.
template <typename Key, typename Item>
QCoro::Task<PageRequestEnd> requestNextPageAndWait(PagingController<Key, Item>& list) {
  const auto endOf = [&list] {
    if (list.isDisposed()) return PageRequestEnd::listGone;
    return list.error() ? PageRequestEnd::failed : PageRequestEnd::loaded;
  };
  Subscription subscription;
  // Only the listener holds the completer: a list that drops its listeners breaks the wait.
  auto ended = [&] {
    Completer<PageRequestEnd> completer;
    subscription = list.listen([&list, endOf, completer]() mutable {
      if (!list.isLoading()) completer.complete(endOf());
    });
    return completer.wait();
  }();
  list.requestNextPage();
  if (!list.isLoading()) co_return endOf();
  try {
    co_return co_await ended;
  } catch (const StateError&) {
    co_return PageRequestEnd::listGone;
  }
}

}  // namespace lumra::core
