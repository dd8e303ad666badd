#pragma once

#include <functional>
#include <memory>
#include <variant>

#include "core/clipboard/clipboard_media_data.h"
#include "core/worker.h"
#include "platform/pasteboard.h"

namespace lumra::core {

// Commands from the UI thread.
struct ClipboardWorkerStartMessage {};  // start, or restart, polling
struct ClipboardWorkerStopMessage {};
using ClipboardWorkerMessage =
    std::variant<ClipboardWorkerStartMessage, ClipboardWorkerStopMessage>;

// What the worker reports: once that it takes commands, then the content at every poll.
struct ClipboardWorkerReady {};
struct ClipboardWorkerResponse {
  std::shared_ptr<const ClipboardMediaData> content;  // made by the worker, kept by nobody there
};
using ClipboardWorkerOutput = std::variant<ClipboardWorkerReady, ClipboardWorkerResponse>;

// Looks at the pasteboard every 300 ms while polling is on: files first, then an image, else
// nothing; a response goes out on every poll, changed or not. A pasteboard failure skips that
// poll's response. `respond` is called on the worker's thread and must copy the value over.
class ClipboardWorker final : public Worker<ClipboardWorkerMessage> {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{300};
  using Respond = std::function<void(ClipboardWorkerOutput)>;

  ClipboardWorker(const platform::Pasteboard& pasteboard, Respond respond);
  ~ClipboardWorker() override;

 protected:
  void onStart() override;
  void handle(ClipboardWorkerMessage message) override;
  void tick() override;

 private:
  std::shared_ptr<const ClipboardMediaData> checkClipboard() const;

  const platform::Pasteboard& _pasteboard;
  Respond _respond;
  bool _polling = false;  // worker thread only
};

}  // namespace lumra::core
