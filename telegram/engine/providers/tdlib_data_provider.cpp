/*
 * Supplies what the providers share: empty default steps for their life cycle, the guard against a
 * second attach, and a subscription that contains a listener's exceptions.
 */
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
  // Detach does not reset the flag, so attaching again after a detach throws too.
  if (_attached) throw core::StateError(_name.toStdString() + " is already attached");
  _attached = true;
}

core::Subscription TdlibDataProvider::followUpdates(
    const TdlibToolbox& box, std::function<void(const TdObject&)> listener) const {
  // The name is captured by value, so the log line does not need the provider itself.
  return box.updates().listen(
      [name = _name, listener = std::move(listener)](const TdObject& update) {
        try {
          listener(update);
        } catch (...) {
          const auto type = td::typeOf(*update);
          L::e(QStringLiteral("%1 Failed to handle %2")
                   .arg(name, QString::fromUtf8(type.data(), qsizetype(type.size()))),
               std::current_exception());
        }
      });
}

}  // namespace lumra::telegram
