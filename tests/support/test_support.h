#pragma once

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lumra::testing {

using namespace std::chrono_literals;

// A fresh folder for one test, removed with it.
class TempDir {
 public:
  TempDir() { _dir.setAutoRemove(true); }
  QString path() const { return _dir.path(); }
  QString file(const QString& name) const { return QDir(_dir.path()).filePath(name); }
  std::filesystem::path fsPath() const { return std::filesystem::path(_dir.path().toStdString()); }

 private:
  QTemporaryDir _dir;
};

class DeadlineExceeded : public std::runtime_error {
 public:
  DeadlineExceeded() : std::runtime_error("deadline exceeded") {}
};

// How long a test waits for an event by default: a limit for a hang, never a timing check, so
// it leaves room for a machine loaded by a parallel build.
inline constexpr std::chrono::milliseconds defaultDeadline = 30s;

// Spins the event loop until `done()` is true; throws DeadlineExceeded after `deadline`.
void waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = defaultDeadline);

// Spins the event loop for `duration` (for "nothing happens" checks, never for waiting on work).
void pumpEvents(std::chrono::milliseconds duration = 0ms);

// Runs the application's own event loop, as the program's `main` does, until the app quits;
// answers the exit code. Throws DeadlineExceeded after `deadline`.
int execUntilQuit(std::chrono::milliseconds deadline = defaultDeadline);

namespace detail {
template <typename T>
struct TaskResult {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
};
template <>
struct TaskResult<void> {
  std::exception_ptr error;
  bool done = false;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskResult<T>> out) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      out->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done = true;
}
}  // namespace detail

// Runs the event loop until `task` completes; rethrows its failure; throws DeadlineExceeded.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds deadline = defaultDeadline) {
  auto out = std::make_shared<detail::TaskResult<T>>();
  detail::drive(std::move(task), out);
  waitUntil([&] { return out->done; }, deadline);
  if (out->error) std::rethrow_exception(out->error);
  if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

// Folder with the data recorded elsewhere (../shared beside the repository).
QString sharedDataPath(const QString& relative);
// A file of this checkout, by its path from the top.
QString sourcePath(const QString& relative);

// The first widget of type T below `parent`, or null.
template <typename T>
T* findWidget(QWidget* parent) {
  for (auto* child : parent->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) return typed;
  return nullptr;
}

}  // namespace lumra::testing
