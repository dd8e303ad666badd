#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/observable.h"
#include "telegram/engine/client/tdlib_toolbox.h"

namespace lumra::telegram {

// One of an account's providers: turns the account's TDLib updates into typed state or streams
// and wraps its requests. Created with the account, attached once, told about authorisation,
// detached once. GUI thread only.
class TdlibDataProvider {
 public:
  explicit TdlibDataProvider(QString name) : _name(std::move(name)) {}
  virtual ~TdlibDataProvider() = default;
  TdlibDataProvider(const TdlibDataProvider&) = delete;
  TdlibDataProvider& operator=(const TdlibDataProvider&) = delete;

  virtual QCoro::Task<> attach(TdlibToolbox toolbox);
  virtual QCoro::Task<> detach();
  virtual QCoro::Task<> onAuthorized();

  // The class name its log lines begin with.
  const QString& name() const { return _name; }
  bool attached() const { return _attached; }

 protected:
  // A provider takes its toolbox and its update subscription once; a second attach throws.
  void claimAttach();
  // Expires when the provider goes: a request that resumes after it checks this first.
  std::weak_ptr<void> lifetime() const { return _lifetime; }
  // Subscribes `listener` to the account's updates. A failure in it is logged and stays in it,
  // so the other providers still get the update.
  core::Subscription followUpdates(const TdlibToolbox& box,
                                   std::function<void(const TdObject&)> listener) const;

 private:
  QString _name;
  bool _attached = false;
  std::shared_ptr<void> _lifetime = std::make_shared<bool>();
};

}  // namespace lumra::telegram
