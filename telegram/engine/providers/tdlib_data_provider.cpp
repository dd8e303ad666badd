#include "telegram/engine/providers/tdlib_data_provider.h"

#include "core/errors.h"
#include "telegram/engine/l.h"
#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

QCoro::Task<> TdlibDataProvider::attach(TdlibToolbox) {
  claimAttach();
  co_return;
}

QCoro::Task<> TdlibDataProvider::detach() {
  co_return;
}

QCoro::Task<> TdlibDataProvider::onAuthorized() {
  co_return;
}

void TdlibDataProvider::claimAttach() {
  if (_attached) throw core::StateError(_name.toStdString() + " is already attached");
  _attached = true;
}

core::Subscription TdlibDataProvider::followUpdates(
    const TdlibToolbox& box, std::function<void(const nlohmann::json&)> listener) const {
  return box.updates().listen(
      [name = _name, listener = std::move(listener)](const nlohmann::json& update) {
        try {
          listener(update);
        } catch (...) {
          L::e(QStringLiteral("%1 Failed to handle %2")
                   .arg(name, QString::fromUtf8(td::typeOf(update).data(),
                                                qsizetype(td::typeOf(update).size()))),
               std::current_exception());
        }
      });
}

}  // namespace lumra::telegram
