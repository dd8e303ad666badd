#pragma once

#include <QCoroTask>

namespace lumra::telegram {

// The engine's start: makes TDLib quiet, joins the receive pipeline, closes stale client ids,
// starts one account per database folder (database 0 when there is none) and picks the current
// account, remembered in "lastDatabaseId". Needs the account registry's environment and the
// started settings store. GUI thread only.
class TdlibRunner {
 public:
  // Completes when the accounts run and the current account is set. Waits for the accounts
  // being disposed to end, then restores the accounts only while none runs, and picks the
  // current one only while there is none.
  static QCoro::Task<> fromUIThread();

 private:
  static QCoro::Task<> restoreSessions();
  static QCoro::Task<> setVerbosityLevel(QString dylibPath);
};

}  // namespace lumra::telegram
