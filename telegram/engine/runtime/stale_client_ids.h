#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

namespace lumra::telegram {

class TdlibReceiveManager;

// Closes the TDLib client ids that an earlier life of the GUI thread in this process may have
// left open: a new id (the sample) and the `databaseCount` ids before it, in ascending order,
// one at a time. Each wait ends when TDLib reports that id closed, or after `perIdTimeout`
// (then the next id follows); an error answer ends the clean-up. Runs in a short-lived worker
// that sees the receive pipeline's objects; nothing here fails the caller.
QCoro::Task<> closeStaleClientIds(TdlibReceiveManager* receive, QString dylibPath,
                                  int databaseCount,
                                  std::chrono::milliseconds perIdTimeout = std::chrono::seconds(5));

}  // namespace lumra::telegram
