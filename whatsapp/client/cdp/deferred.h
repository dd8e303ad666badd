#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::whatsapp::cdp {

// One answer that the browser gives later: a value or a failure. The first settlement wins.
class Deferred : public QObject {
  Q_OBJECT

 public:
  void resolve(nlohmann::json value);
  void reject(std::exception_ptr error);
  bool isSettled() const { return _settled; }

  // Completes with the value or rethrows the failure; TimeoutError(`timeoutMessage`) when
  // nothing settles within `timeout`. Takes shared ownership so the answer outlives its sender.
  static QCoro::Task<nlohmann::json> wait(std::shared_ptr<Deferred> deferred,
                                          std::chrono::milliseconds timeout,
                                          QString timeoutMessage);

 Q_SIGNALS:
  void settled();

 private:
  nlohmann::json _value;
  std::exception_ptr _error;
  bool _settled = false;
};

}  // namespace lumra::whatsapp::cdp
