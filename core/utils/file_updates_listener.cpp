/*
 * Compares each file's modification time with a stored one on every timer tick and turns the
 * differences into at most one event per tick. start() seeds the stored times and creates the
 * timer, so nothing is polled before it; dispose() drops the timer before it ends the stream.
 */
#include "core/utils/file_updates_listener.h"

#include <QFileInfo>
#include <exception>

#include "core/errors.h"
#include "core/gui_thread.h"
#include "core/uncaught_errors.h"

namespace lumra::core {

namespace {

Clock::TimePoint modificationTime(const QString& path) {
  const QFileInfo info(path);
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  if (!modified.isValid())
    throw NotFoundError("Cannot read the modification time of " + path.toStdString());
  return Clock::TimePoint(std::chrono::milliseconds(modified.toMSecsSinceEpoch()));
}

}  // namespace

FileUpdatesListener::FileUpdatesListener(QStringList files, Clock& clock)
    : _files(std::move(files)), _clock(clock) {}

FileUpdatesListener::~FileUpdatesListener() {
  dispose();
}

void FileUpdatesListener::start() {
  LUMRA_ASSERT_GUI_THREAD();
  const auto now = _clock.now();
  for (const QString& file : _files) _lastTimes[file] = now;
  _timer = _clock.startPeriodic(kInterval, [this] { poll(); });
}

void FileUpdatesListener::dispose() {
  _timer.reset();
  _updates.dispose();
}

void FileUpdatesListener::poll() {
  bool changed = false;
  std::exception_ptr failure;
  for (const QString& file : _files) {
    try {
      const auto modified = modificationTime(file);
      auto& stored = _lastTimes[file];
      const auto moved = std::chrono::duration_cast<std::chrono::milliseconds>(stored - modified);
      // The distance counts both ways, so a file replaced by an older copy is noticed too. A file
      // last written 5 s before start() is 5000 ms from its seeded time, so the first poll reports
      // it and stores the real time.
      if (std::chrono::abs(moved) > kThreshold) {
        stored = modified;
        changed = true;
      }
    } catch (...) {
      // An unreadable file (a "-wal" between checkpoints) must not hide another file's change.
      if (!failure) failure = std::current_exception();
    }
  }
  if (changed) _updates.add(std::monostate{});
  if (failure) reportUncaughtError("Polling file updates", failure);
}

}  // namespace lumra::core
