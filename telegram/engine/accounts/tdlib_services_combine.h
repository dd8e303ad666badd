/*
 * Holds the services of one account and the list through which the step methods reach them.
 */
#pragma once

#include <QCoroTask>
#include <vector>

#include "telegram/engine/services/tdlib_default_options_service.h"
#include "telegram/engine/services/tdlib_network_type_service.h"

namespace lumra::telegram {

// An account's services, stepped through like its providers.
class TdlibServicesCombine {
 public:
  explicit TdlibServicesCombine(platform::Connectivity& connectivity) : networkType(connectivity) {}

  QCoro::Task<> attach(TdlibToolbox toolbox);
  QCoro::Task<> detach();
  QCoro::Task<> onAuthorized();

  // `networkType` comes before `defaultOptions`; a service missing from this list would be held
  // but never attached.
  std::vector<TdlibService*> all() { return {&networkType, &defaultOptions}; }

  TdlibNetworkTypeService networkType;
  TdlibDefaultOptionsService defaultOptions;
};

}  // namespace lumra::telegram
