#pragma once

#include <QString>
#include <optional>

#include "core/db/connection.h"

namespace lumra::whatsapp {

// The DevTools address of the browser the last launch started, in the app database's table
// "puppeteer_url", so that a later worker or run reconnects to the same browser. Owns a
// connection of its own; lives on the worker's thread.
class PuppeteerLocalStorageSqlite {
 public:
  // Opens the database file and creates the table when it is missing.
  explicit PuppeteerLocalStorageSqlite(const QString& localSqlitePath);

  std::optional<QString> getUrl();
  void setUrl(const QString& url);

 private:
  core::db::Connection _connection;
};

}  // namespace lumra::whatsapp
