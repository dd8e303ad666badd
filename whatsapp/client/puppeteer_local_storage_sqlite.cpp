/*
 * Keeps a single text in row 0 of its table, through a connection opened and prepared in the
 * constructor.
 */
#include "whatsapp/client/puppeteer_local_storage_sqlite.h"

namespace lumra::whatsapp {

PuppeteerLocalStorageSqlite::PuppeteerLocalStorageSqlite(const QString& localSqlitePath)
    : _connection(core::db::Connection::open(localSqlitePath.toStdString())) {
  // The app writes the same file from its own connections.
  _connection.exec("PRAGMA busy_timeout = 30000");
  _connection.exec("CREATE TABLE IF NOT EXISTS puppeteer_url (id INTEGER PRIMARY KEY, url TEXT)");
}

std::optional<QString> PuppeteerLocalStorageSqlite::getUrl() {
  auto select = _connection.query("SELECT url FROM puppeteer_url WHERE id = 0");
  // No row before the first store, and a NULL url, both read as none.
  if (!select.step()) return std::nullopt;
  return select.get<std::optional<QString>>(0);
}

void PuppeteerLocalStorageSqlite::setUrl(const QString& url) {
  // The fixed id makes each store replace the one before.
  _connection.execute("INSERT OR REPLACE INTO puppeteer_url (id, url) VALUES (0, ?)", url);
}

}  // namespace lumra::whatsapp
