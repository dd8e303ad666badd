/*
 * Holds the shared message tables and the default locale behind one mutex. A look-up picks a table
 * under the lock, then reads it unlocked, so a table must not change once registered.
 */
#include "core/l10n/message_catalogues.h"

#include <QHash>
#include <mutex>

namespace lumra::core {

namespace {
struct CatalogueRegistry {
  std::mutex mutex;
  QHash<QString, std::shared_ptr<const MessageTable>> tables;
  QString defaultLocale = QStringLiteral("en");
};

// Built on first use, so callers need no set-up order.
CatalogueRegistry& catalogueRegistry() {
  static CatalogueRegistry instance;
  return instance;
}

std::shared_ptr<const MessageTable> tableFor(const QString& localeName) {
  CatalogueRegistry& r = catalogueRegistry();
  std::lock_guard lock(r.mutex);
  // A missing entry yields a null pointer, and "en_US" then tries "en". The fallback chooses a
  // table, not a message: a name absent from an existing "en_US" table is not sought in "en".
  if (auto table = r.tables.value(localeName)) return table;
  return r.tables.value(localeName.section('_', 0, 0));
}
}  // namespace

bool MessageCatalogues::registerCatalogue(const QString& localeName,
                                          std::shared_ptr<const MessageTable> table) {
  CatalogueRegistry& r = catalogueRegistry();
  std::lock_guard lock(r.mutex);
  if (r.tables.contains(localeName)) return false;
  r.tables.insert(localeName, std::move(table));
  return true;
}

bool MessageCatalogues::isRegistered(const QString& localeName) {
  CatalogueRegistry& r = catalogueRegistry();
  std::lock_guard lock(r.mutex);
  return r.tables.contains(localeName);
}

void MessageCatalogues::setDefaultLocale(const QString& localeName) {
  CatalogueRegistry& r = catalogueRegistry();
  std::lock_guard lock(r.mutex);
  r.defaultLocale = localeName;
}

QString MessageCatalogues::defaultLocale() {
  CatalogueRegistry& r = catalogueRegistry();
  std::lock_guard lock(r.mutex);
  return r.defaultLocale;
}

std::optional<QString> MessageCatalogues::lookup(const QString& name, const MessageArgs& args,
                                                 const std::optional<QString>& localeName) {
  // defaultLocale() and tableFor() each take the lock in turn; holding it here would deadlock.
  const auto table = tableFor(localeName.value_or(defaultLocale()));
  if (!table) return std::nullopt;
  return table->lookup(name, args);
}

QString MessageCatalogues::message(const QString& builtIn, const QString& name,
                                   const MessageArgs& args) {
  // A registered but empty text still wins over builtIn.
  return lookup(name, args).value_or(builtIn);
}

}  // namespace lumra::core
