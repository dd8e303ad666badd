/*
 * Starts a file watcher and a query executor for one path and hands the watcher's reports from its
 * thread to the event stream on the GUI thread.
 */
#include "imessage/db_queries/db_worker.h"

#include "core/gui_thread.h"

namespace lumra::imessage {

DbWorker::DbWorker(std::string path, bool readOnly, bool setWalMode)
    : _path(std::move(path)), _readOnly(readOnly), _setWalMode(setWalMode) {}

DbWorker::~DbWorker() {
  // The watcher's callback uses this object, so the watcher goes first.
  _listener.reset();
  _databaseUpdated.dispose();
}

void DbWorker::init() {
  LUMRA_ASSERT_GUI_THREAD();
  if (_listener) return;
  _listener = std::make_unique<DatabaseListener>(_path, [this] {
    core::postToGuiThread(&_context, [this] { _databaseUpdated.add(std::monostate{}); });
  });
  _listener->start();
  _executor.startDbExecutorIsolate(_path, _readOnly, _setWalMode);
}

}  // namespace lumra::imessage
