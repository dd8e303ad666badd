/*
 * Sends log lines to the engine's category; noquote keeps QDebug from wrapping and escaping the
 * text, and errors go through QtLogBridge with their exception.
 */
#include "telegram/engine/l.h"

#include "core/logging/qt_log_bridge.h"

Q_LOGGING_CATEGORY(lcTelegramEngine, "lumra.telegram.engine")

namespace lumra::telegram {

void L::d(const QString& line) {
  qCDebug(lcTelegramEngine).noquote() << line;
}

void L::w(const QString& line) {
  qCWarning(lcTelegramEngine).noquote() << line;
}

void L::e(const QString& line, std::exception_ptr error) {
  core::QtLogBridge::logError(lcTelegramEngine(), line, std::move(error));
}

}  // namespace lumra::telegram
