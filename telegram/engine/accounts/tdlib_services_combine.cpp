#include "telegram/engine/accounts/tdlib_services_combine.h"

#include "telegram/engine/accounts/combine_steps.h"

namespace lumra::telegram {

namespace {
constexpr const char* kName = "TdlibServicesCombine";
}

QCoro::Task<> TdlibServicesCombine::attach(TdlibToolbox toolbox) {
  return eachMemberInTurn<TdlibService>(
      all(), [toolbox](TdlibService& service) { return service.attach(toolbox); },
      QString(kName) + " Failed to attach ");
}

QCoro::Task<> TdlibServicesCombine::detach() {
  return eachMemberInTurn<TdlibService>(
      all(), [](TdlibService& service) { return service.detach(); },
      QString(kName) + " Failed to detach ");
}

QCoro::Task<> TdlibServicesCombine::onAuthorized() {
  return eachMemberInTurn<TdlibService>(
      all(), [](TdlibService& service) { return service.onAuthorized(); },
      QString(kName) + " Exception on ", ".onAuthorized()");
}

}  // namespace lumra::telegram
