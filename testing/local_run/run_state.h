#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace lumra::testing {

// When the local run first played an account, kept in the file at `path` of the run's support
// folder: the account's messages age from then on, so a restart keeps every date. Deleting the
// file (or the run's folder) starts over.
QDateTime firstStart(const QString& path);

// The JSON lines of the file at `path`, in order; a line cut short by an ended run is left out.
std::vector<nlohmann::json> keptLines(const QString& path);

}  // namespace lumra::testing
