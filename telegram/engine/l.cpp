#include "telegram/engine/l.h"

#include "core/uncaught_errors.h"

Q_LOGGING_CATEGORY(lcTelegramEngine, "lumra.telegram.engine")

namespace lumra::telegram {

void L::d(const QString& line) {
  qCDebug(lcTelegramEngine).noquote() << line;
}

void L::w(const QString& line) {
  qCWarning(lcTelegramEngine).noquote() << line;
}

void L::e(const QString& line, std::exception_ptr error) {
  if (!error) {
    qCCritical(lcTelegramEngine).noquote() << line;
    return;
  }
  qCCritical(lcTelegramEngine).noquote()
      << line << QString::fromStdString(core::describeError(error));
}

}  // namespace lumra::telegram
