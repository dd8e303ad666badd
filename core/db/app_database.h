#pragma once

#include <QCoroTask>
#include <memory>
#include <string>

#include "core/db/connection.h"
#include "core/db/database.h"

namespace lumra::core::db {

// The app's own database in the application-support folder, shared with the WhatsApp worker
// and the sender program.
inline constexpr char kAppDatabaseFileName[] = "app_local_sqlite.db";

// Opens a connection to the app database with the settings every such connection uses:
// write-ahead log, synchronous NORMAL, a 6 MiB journal limit and a 30 s busy time-out.
Connection openAppConnection(const std::string& path);

// Opens the app database on its own thread and runs its migrations to completion.
QCoro::Task<std::unique_ptr<Database>> openAppDatabase(std::string path);

}  // namespace lumra::core::db
