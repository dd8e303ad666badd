/*
 * Keeps the latest clipboard content reported by a worker. Its output is posted to the GUI thread,
 * where receive() answers the ready signal with a start message and stores later responses. After
 * dispose() the worker cannot be started again.
 */
#include "core/clipboard/clipboard_repository.h"

#include <QPointer>

#include "core/gui_thread.h"

namespace lumra::core {

ClipboardRepository::ClipboardRepository(const platform::Pasteboard& pasteboard)
    : _pasteboard(pasteboard), _receiver(std::make_unique<QObject>()) {}

ClipboardRepository::~ClipboardRepository() {
  dispose();
}

void ClipboardRepository::initWorker() {
  LUMRA_ASSERT_GUI_THREAD();
  if (_worker || !_receiver) return;
  // The worker gets a plain pointer; a queued call is dropped once the receiver is gone.
  QObject* receiver = _receiver.get();
  _worker = std::make_unique<ClipboardWorker>(_pasteboard, [this, receiver](auto output) {
    postToGuiThread(receiver,
                    [this, output = std::move(output)]() mutable { receive(std::move(output)); });
  });
  _worker->start();
}

void ClipboardRepository::receive(ClipboardWorkerOutput output) {
  if (std::holds_alternative<ClipboardWorkerReady>(output)) {
    _workerReady = true;
    _worker->post(ClipboardWorkerStartMessage{});
  } else {
    _latest = std::move(std::get<ClipboardWorkerResponse>(output).content);
  }
}

void ClipboardRepository::dispose() {
  if (_worker) {
    // A stop message is posted only once the worker has reported ready; stop() is called either
    // way.
    if (_workerReady) _worker->post(ClipboardWorkerStopMessage{});
    _worker->stop();
  }
  // Goes after stop(), since the worker's callback holds this raw pointer; outputs still queued
  // are dropped with it.
  _receiver.reset();
}

}  // namespace lumra::core
