/*
 * Opens the module's local database through its worker and prepares the schema. The worker has to
 * be started before the table creation is queued on it, and init completes only once that
 * operation has run.
 */
#include "imessage/localdb/local_imessage_db_client.h"

namespace lumra::imessage {

LocalImessageDbClient::LocalImessageDbClient(std::string path)
    : _worker(std::move(path), false, true) {}

QCoro::Task<> LocalImessageDbClient::init() {
  _worker.init();
  auto running = _worker.runQuery("initLocalDb", [](core::db::Connection& db) {
    // An existing table is left as it is, so a column changed here does not reach files created
    // earlier.
    db.exec(
        "CREATE TABLE IF NOT EXISTS last_done_message "
        "(chat_guid TEXT PRIMARY KEY, message_timestamp DATETIME)");
    db.exec(
        "CREATE TABLE IF NOT EXISTS send_later_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "chat_guid TEXT NOT NULL, message_text TEXT NOT NULL, send_date INTEGER NOT NULL, "
        "status INTEGER NOT NULL)");
    db.exec(
        "CREATE TABLE IF NOT EXISTS temporary_messages (guid TEXT PRIMARY KEY, "
        "chat_guid TEXT NOT NULL, message_text TEXT NOT NULL, date INTEGER NOT NULL, "
        "status INTEGER NOT NULL, reply_message_guid TEXT)");
  });
  co_await std::move(running);
}

}  // namespace lumra::imessage
