#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace lumra::core {

// Waits for tasks that are already running (QCoro tasks start eagerly), so they run side by
// side. Fails with the first failure in list order, but only once every task has ended.
inline QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks) {
  std::exception_ptr failure;
  for (auto& task : tasks) {
    try {
      co_await std::move(task);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// The results in list order; failures as above.
template <typename T>
QCoro::Task<std::vector<T>> awaitAll(std::vector<QCoro::Task<T>> tasks) {
  std::vector<T> results;
  results.reserve(tasks.size());
  std::exception_ptr failure;
  for (auto& task : tasks) {
    try {
      results.push_back(co_await std::move(task));
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  co_return std::move(results);
}

}  // namespace lumra::core
