#pragma once

#include <QCoroTask>
#include <QString>

namespace lumra::whatsapp {

// The browser profile folder, which keeps the web client's sign-in between runs.
class LocalAuth {
 public:
  static constexpr int kDeleteAttempts = 5;

  // Fails when `clientId` holds anything but letters, digits, underscores and hyphens, or when
  // `dataPath` is empty.
  LocalAuth(QString clientId, QString dataPath);

  // Sets `userDataDir`: "session-" + clientId inside dataPath.
  void beforeBrowserInitialized();
  const QString& userDataDir() const { return _userDataDir; }

  // Deletes the profile folder; a folder that stays after the last attempt is left, with a line.
  QCoro::Task<> logout();

 private:
  QString _clientId;
  QString _dataPath;
  QString _userDataDir;
};

}  // namespace lumra::whatsapp
