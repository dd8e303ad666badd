#pragma once

#include <QPlainTextEdit>

#include "core/observable.h"

namespace lumra::core {
class CachedOutput;
}

namespace lumra::app {

// The run's log entries as plain text, following new entries as they come.
class RealtimeLogView final : public QPlainTextEdit {
 public:
  RealtimeLogView(core::CachedOutput& output, QWidget* parent);

 private:
  void show(const QStringList& entries);

  core::Subscription _subscription;
};

}  // namespace lumra::app
