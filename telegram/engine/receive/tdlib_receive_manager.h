#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/observable.h"
#include "telegram/engine/receive/registrant_protocol.h"

namespace lumra::telegram {

// The GUI thread's end of the process-wide receive pipeline. Creating it finds the running
// pipeline (or starts one) and subscribes, without waiting; every TDLib object that arrives is
// published in arrival order to `listen`ers and, by its "@client_id", to `filter`ers. When it
// is destroyed, the pipeline drops it, and ends once nobody else is subscribed and TDLib has
// closed the clients it was closing. GUI thread only.
class TdlibReceiveManager {
 public:
  using Listener = std::function<void(const TdObject&)>;

  explicit TdlibReceiveManager(QString dylibPath);
  ~TdlibReceiveManager();
  TdlibReceiveManager(const TdlibReceiveManager&) = delete;
  TdlibReceiveManager& operator=(const TdlibReceiveManager&) = delete;

  // True once subscribed; false when the connection failed, for good.
  QCoro::Task<bool> subscribe();
  bool online() const;
  // True once the connection failed: it never comes online.
  bool failed() const;

  // Every object of every client.
  core::Subscription listen(Listener listener);
  // The objects whose "@client_id" is `clientId`.
  core::Subscription filter(int clientId, Listener listener);

 private:
  struct Connection;
  static QCoro::Task<> connect(std::shared_ptr<Connection> connection, QString dylibPath,
                               core::SendPort<SubscriberMessage> rrx);
  void arrived(const SubscriberMessage& message);

  std::unique_ptr<QObject> _context;
  core::Port<SubscriberMessage> _rrx;
  std::shared_ptr<Connection> _connection;
  core::ListenerList<TdObject> _raw;
  std::unordered_map<int, core::ListenerList<TdObject>> _byClient;
};

}  // namespace lumra::telegram
