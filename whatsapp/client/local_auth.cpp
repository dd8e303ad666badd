/*
 * Names the browser's profile folder and deletes it on sign-out. beforeBrowserInitialized() has to
 * run before logout(), which works on the path set there.
 */
#include "whatsapp/client/local_auth.h"

#include <QCoroTimer>
#include <QDir>
#include <QRegularExpression>

#include "core/errors.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeletePause = 200ms;

}  // namespace

LocalAuth::LocalAuth(QString clientId, QString dataPath)
    : _clientId(std::move(clientId)), _dataPath(std::move(dataPath)) {
  // The id becomes part of a folder name, so separators and dots are refused.
  static const QRegularExpression kValidId(QStringLiteral("^[-_\\w]+$"));
  if (!kValidId.match(_clientId).hasMatch()) {
    throw core::FormatError(
        "Invalid clientId. Only alphanumeric characters, underscores and hyphens are allowed.");
  }
  if (_dataPath.isEmpty()) throw core::FormatError("Full data path is empty");
}

void LocalAuth::beforeBrowserInitialized() {
  // Client id "main" gives "session-main".
  _userDataDir = QDir(_dataPath).filePath(QStringLiteral("session-") + _clientId);
}

QCoro::Task<> LocalAuth::logout() {
  for (int attempt = 1;; ++attempt) {
    QDir profile(_userDataDir);
    // A folder that is already gone counts as deleted.
    if (!profile.exists() || profile.removeRecursively()) co_return;
    if (attempt == kDeleteAttempts) {
      qCInfo(lcPageDriver).noquote()
          << "Failed to delete user data directory: could not remove" << _userDataDir;
      co_return;
    }
    // Five attempts have four pauses between them, about 0.8 s of waiting in all.
    co_await QCoro::sleepFor(kDeletePause);
  }
}

}  // namespace lumra::whatsapp
