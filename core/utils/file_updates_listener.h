#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>
#include <variant>

#include "core/clock.h"
#include "core/observable.h"

namespace lumra::core {

// Polls the modification times of a few files every 100 ms and emits one event per poll in
// which any of them moved by more than 100 ms from the time stored for it. Reads metadata
// only. GUI thread only.
class FileUpdatesListener {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};
  static constexpr std::chrono::milliseconds kThreshold{100};

  FileUpdatesListener(QStringList files, Clock& clock);
  ~FileUpdatesListener();
  FileUpdatesListener(const FileUpdatesListener&) = delete;
  FileUpdatesListener& operator=(const FileUpdatesListener&) = delete;

  EventStream<std::monostate>& updates() { return _updates; }

  // Stores the current time for every file and starts polling.
  void start();
  // Stops polling and ends the stream; the owner calls it when its scope goes away.
  void dispose();

 private:
  void poll();

  QStringList _files;
  Clock& _clock;
  EventStream<std::monostate> _updates;
  std::map<QString, Clock::TimePoint> _lastTimes;
  std::unique_ptr<PeriodicTimer> _timer;
};

}  // namespace lumra::core
