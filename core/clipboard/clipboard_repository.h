#pragma once

#include <QObject>
#include <memory>

#include "core/clipboard/clipboard_media_data.h"
#include "core/clipboard/clipboard_worker.h"
#include "platform/pasteboard.h"

namespace lumra::core {

// The latest clipboard media that the watcher worker saw, so that a paste can tell at once
// whether to attach files or an image. The worker starts polling once it reports ready and
// is stopped and joined on dispose. GUI thread only.
class ClipboardRepository {
 public:
  explicit ClipboardRepository(const platform::Pasteboard& pasteboard);
  ~ClipboardRepository();
  ClipboardRepository(const ClipboardRepository&) = delete;
  ClipboardRepository& operator=(const ClipboardRepository&) = delete;

  // Starts the worker; the base scope does not wait for it to report.
  void initWorker();

  // Null until the first response, and whenever the clipboard holds no media.
  const std::shared_ptr<const ClipboardMediaData>& latest() const { return _latest; }

  // Stops polling, drops answers still on their way and ends the worker.
  void dispose();
  bool workerRunning() const { return _worker && _worker->running(); }

 private:
  void receive(ClipboardWorkerOutput output);

  const platform::Pasteboard& _pasteboard;
  std::unique_ptr<ClipboardWorker> _worker;
  bool _workerReady = false;
  std::shared_ptr<const ClipboardMediaData> _latest;
  std::unique_ptr<QObject> _receiver;  // answers are delivered only while it lives
};

}  // namespace lumra::core
