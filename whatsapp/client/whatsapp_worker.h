#pragma once

#include <QThread>
#include <chrono>
#include <memory>

#include "core/completer.h"
#include "core/ports/port.h"
#include "whatsapp/client/whatsapp_options.h"
#include "whatsapp/client/whatsapp_worker_messages.h"

namespace lumra::whatsapp {

struct WhatsappWorkerStart {
  core::SendPort<IsolatedClientResponse> responsePort;
  WhatsappOptions options;
  QString localSqlitePath;  // the app database; the worker opens a connection of its own
};

class WorkerSession;

// The WhatsApp worker: a thread with its own event loop that owns the page driver, the browser
// connection and a database connection, and talks to the UI thread only through ports. It
// announces its request port once the page driver has started. Created, started and ended by
// `WhatsappClient` on the UI thread.
class WhatsappWorker final : public QThread {
 public:
  // How long an ending worker's tasks get to finish once their waits failed.
  static constexpr std::chrono::milliseconds kRetireTimeout{5'000};
  // How much longer it waits for a launch on its way: the browser's start and the connection to
  // it each have the launch's limit, then it is killed.
  static constexpr std::chrono::milliseconds kLaunchEndTimeout{65'000};

  explicit WhatsappWorker(WhatsappWorkerStart start);
  // Ends the event loop and joins once the worker's tasks have ended; the browser keeps running
  // for the next worker.
  ~WhatsappWorker() override;

  // Ends the event loop without joining on the calling thread, which a worker blocked in its
  // database could hold for its busy time-out; the worker deletes itself once its thread has
  // finished, and then completes `finished`.
  static void retire(std::unique_ptr<WhatsappWorker> worker, core::Completer<> finished = {});

  // Completes `pong` with true from the worker's event loop: it still turns.
  void ping(core::Completer<bool> pong);
  // Hands the destroy request to the worker at once, also before it announced its request
  // port: a browser it launched during its start-up must end too.
  void destroy(IsolatedClientDestroyRequest request);

 protected:
  void run() override;

 private:
  WhatsappWorkerStart _start;
  std::unique_ptr<QObject> _pingTarget;  // lives on the worker thread
  WorkerSession* _session = nullptr;     // read on the worker thread only
};

}  // namespace lumra::whatsapp
