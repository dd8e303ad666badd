/*
 * Polls the pasteboard for media and hands out what it finds. Ticks do nothing until a start
 * message turns polling on.
 */
#include "core/clipboard/clipboard_worker.h"

namespace lumra::core {

ClipboardWorker::ClipboardWorker(const platform::Pasteboard& pasteboard, Respond respond)
    : Worker(kPollInterval), _pasteboard(pasteboard), _respond(std::move(respond)) {}

ClipboardWorker::~ClipboardWorker() {
  // The thread has to end before _respond goes, since a tick calls it.
  stop();
}

void ClipboardWorker::onStart() {
  _respond(ClipboardWorkerReady{});
}

void ClipboardWorker::handle(ClipboardWorkerMessage message) {
  _polling = std::holds_alternative<ClipboardWorkerStartMessage>(message);
}

void ClipboardWorker::tick() {
  if (!_polling) return;
  std::shared_ptr<const ClipboardMediaData> content;
  try {
    content = checkClipboard();
  } catch (...) {
    return;  // the latest content stays as it was
  }
  _respond(ClipboardWorkerResponse{std::move(content)});
}

std::shared_ptr<const ClipboardMediaData> ClipboardWorker::checkClipboard() const {
  // Files win when the pasteboard offers both.
  if (auto files = _pasteboard.files(); !files.isEmpty()) {
    return std::make_shared<const ClipboardFilesData>(std::move(files));
  }
  if (auto image = _pasteboard.image()) {
    return std::make_shared<const ClipboardImageData>(std::move(*image));
  }
  // Null is sent as a response too, so an emptied clipboard replaces the earlier media.
  return nullptr;
}

}  // namespace lumra::core
