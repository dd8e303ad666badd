#pragma once

#include <QStringList>

#include "core/logging/log_output.h"
#include "core/observable.h"

namespace lumra::core {

// Every entry of the run, kept in memory for the realtime log panel; never trimmed.
class CachedOutput final : public LogOutput {
 public:
  void output(const QStringList& lines) override;

  // Each entry as one text, its lines joined with "\n".
  const QStringList& entries() const { return _entries; }
  // Carries the whole list after every new entry, so a late subscriber catches up at once.
  EventStream<QStringList>& stream() { return _stream; }

 private:
  QStringList _entries;
  EventStream<QStringList> _stream;
};

}  // namespace lumra::core
