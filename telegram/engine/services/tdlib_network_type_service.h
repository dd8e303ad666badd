#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "platform/connectivity/connectivity.h"
#include "telegram/engine/services/tdlib_service.h"

namespace lumra::telegram {

// Tells TDLib the kind of network the machine is on: the kinds available at attach, then each
// change, until detach.
class TdlibNetworkTypeService : public TdlibService {
 public:
  explicit TdlibNetworkTypeService(platform::Connectivity& connectivity)
      : TdlibService("TdlibNetworkTypeService"), _connectivity(connectivity) {}

  QCoro::Task<> attach(TdlibToolbox toolbox) override;
  QCoro::Task<> detach() override;

  // TDLib's networkType for the kinds available: none wins, then Wi-Fi, then mobile.
  static std::string networkTypeFor(const QList<platform::ConnectionKind>& kinds);

 private:
  void networkChanged(const QList<platform::ConnectionKind>& kinds);

  platform::Connectivity& _connectivity;
  std::unique_ptr<QObject> _subscription;  // the changes reach the service while it lives
};

}  // namespace lumra::telegram
