#include "telegram/engine/accounts/tdlib_services_combine.h"

#include "telegram/engine/accounts/combine_steps.h"

namespace lumra::telegram {

namespace {
using Steps = CombineSteps<TdlibService>;
const QString kName = QStringLiteral("TdlibServicesCombine");
}  // namespace

QCoro::Task<> TdlibServicesCombine::attach(TdlibToolbox toolbox) {
  return Steps::attach(kName, all(), std::move(toolbox));
}

QCoro::Task<> TdlibServicesCombine::detach() {
  return Steps::detach(kName, all());
}

QCoro::Task<> TdlibServicesCombine::onAuthorized() {
  return Steps::onAuthorized(kName, all());
}

}  // namespace lumra::telegram
