/*
 * Applies the attach, detach and authorised steps to an account's services by passing their list
 * to the same `CombineSteps` template that the providers use, here instantiated for
 * `TdlibService`.
 */
#include "telegram/engine/accounts/tdlib_services_combine.h"

#include "telegram/engine/accounts/combine_steps.h"

namespace lumra::telegram {

namespace {
using ServiceSteps = CombineSteps<TdlibService>;
const QString kServicesName = QStringLiteral("TdlibServicesCombine");
}  // namespace

QCoro::Task<> TdlibServicesCombine::attach(TdlibToolbox toolbox) {
  return ServiceSteps::attach(kServicesName, all(), std::move(toolbox));
}

QCoro::Task<> TdlibServicesCombine::detach() {
  return ServiceSteps::detach(kServicesName, all());
}

QCoro::Task<> TdlibServicesCombine::onAuthorized() {
  return ServiceSteps::onAuthorized(kServicesName, all());
}

}  // namespace lumra::telegram
