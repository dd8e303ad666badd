/*
 * Loads the whole settings table into memory when the store starts, so reads never touch the file.
 * A start publishes the store in `current` only after the box is open, read and version-checked;
 * until then `starting` lets further callers share the same attempt. A change goes to memory first
 * and then to the box as a queued job. Shutdown drops the store before it waits for that queue.
 */
#include "telegram/engine/runtime/settings.h"

#include <QDir>

#include "core/completer.h"
#include "core/db/database.h"
#include "core/fire_and_forget.h"
#include "telegram/engine/runtime/settings_exception.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// The box is one table of JSON values by key.
constexpr const char* kCreate =
    R"(CREATE TABLE IF NOT EXISTS "TolvaineSettings" (key TEXT PRIMARY KEY, value TEXT NOT NULL))";
constexpr const char* kWrite =
    R"(INSERT INTO "TolvaineSettings" (key, value) VALUES (?, ?)
       ON CONFLICT(key) DO UPDATE SET value = excluded.value)";
// Lives in the same table as the settings. Its default is the current version, so a new, empty box
// passes the version check.
const Setting kVersionEntry{"version", Settings::kVersion};

std::unique_ptr<Settings> current;
// Engaged only while a start is under way.
std::optional<core::Completer<Settings*>> starting;

std::map<std::string, json> readAll(core::db::Connection& db) {
  db.exec(kCreate);
  std::map<std::string, json> values;
  auto rows = db.query(R"(SELECT key, value FROM "TolvaineSettings")");
  while (rows.step()) {
    // A value that is not JSON reads as empty, which `get` answers with the default.
    values[rows.get<std::string>(0)] = json::parse(rows.get<std::string>(1), nullptr, false);
  }
  return values;
}
}  // namespace

const Setting V1Settings::textScale{"textScale", 1.0};
const Setting V1Settings::uiScale{"uiScale", 1.0};
const Setting V1Settings::colorSchemeId{"colorSchemeId", 0};
const Setting V1Settings::currentSetupStep{"currentSetupStep", 3};
// While unset, its null fits no type, so `get` logs its warning and returns nullopt.
const Setting V1Settings::isRoundScreen{"isRoundScreen", nullptr, true};
const Setting V1Settings::enableNotifications{"enableNotifications", true};
const Setting V1Settings::runInBackground{"runInBackground", true};
const Setting V1Settings::lastDatabaseId{"lastDatabaseId", 0};
const Setting V1Settings::doNotCleanupMessages{"doNotCleanupMessages", false};
const Setting V1Settings::useInfiniteCacheExtent{"useInfiniteCacheExtent", false};
const Setting V1Settings::disableMicroAvatars{"disableMicroAvatars", false};
const Setting V1Settings::disableProfileAvatars{"disableProfileAvatars", false};
const Setting V1Settings::stickersCountInRow{"stickersCountInRow", 3};

Settings::~Settings() = default;

QCoro::Task<Settings*> Settings::start(QString supportFolder) {
  if (current) co_return current.get();
  if (starting) {
    // The awaitable is held in a local because `starting` is reset before the waiters are woken.
    auto started = starting->wait();
    co_return co_await started;
  }
  starting.emplace();
  // This copy outlives `starting.reset()`, so the waiters can still be answered after it.
  auto done = *starting;
  std::unique_ptr<Settings> settings(new Settings);
  try {
    const std::string path = QDir(supportFolder).filePath("settings.db").toStdString();
    auto opening = core::db::Database::open([path] { return core::db::Connection::open(path); });
    settings->_box = co_await std::move(opening);
    auto reading = settings->_box->run(&readAll);
    settings->_values = co_await std::move(reading);
    // Version 1 is the first: a lower stored version has no step to take.
    const int saved = settings->get<int>(kVersionEntry).value_or(kVersion);
    // With `kVersion` 1, a stored 2 throws here, while a stored 1 or no entry goes on.
    if (saved > kVersion) {
      throw SettingsException(QString("Settings Current version %1 < saved version %2")
                                  .arg(kVersion)
                                  .arg(saved)
                                  .toStdString());
    }
    settings->_values[kVersionEntry.key] = kVersion;
    // `current` is not set yet, so this write notifies no listeners.
    auto storing = write(settings->_box, kVersionEntry.key, json(kVersion).dump());
    co_await std::move(storing);
  } catch (...) {
    // Callers that waited get the same exception, and clearing `starting` lets a later call try
    // again.
    done.fail(std::current_exception());
    starting.reset();
    throw;
  }
  // Set before the waiters are completed, so that `instance()` already works when they resume.
  current = std::move(settings);
  starting.reset();
  done.complete(current.get());
  co_return current.get();
}

Settings& Settings::instance() {
  if (!current) throw SettingsException("Not ready yet");
  return *current;
}

QCoro::Task<> Settings::shutdown() {
  if (!current) co_return;
  // The box must outlive the store, which the next line destroys.
  auto box = current->_box;
  current.reset();
  // Jobs run in order: once this one ran, every queued write has reached the file.
  auto flushed = box->run([](core::db::Connection&) {});
  co_await std::move(flushed);
}

// The null check comes before any change: null for `textScale` throws and leaves the old value,
// while `isRoundScreen` takes it and stores the text "null". `get` sees the new value at once,
// before it is written.
void Settings::put(const Setting& setting, json value) {
  if (value.is_null() && !setting.nullable) {
    throw SettingsException(setting.key + " is not nullable");
  }
  _values[setting.key] = value;
  core::fireAndForget(write(_box, setting.key, value.dump()), "Settings write");
}

// Takes its own share of the box, so a queued write can finish after `shutdown` has dropped the
// store.
QCoro::Task<> Settings::write(std::shared_ptr<core::db::Database> box, std::string key,
                              std::string value) {
  auto writing =
      box->run([key, value](core::db::Connection& db) { db.execute(kWrite, key, value); });
  co_await std::move(writing);
  // A store opened after a shutdown has another box, so a late write of the old one does not
  // notify its listeners.
  if (current && current->_box == box) current->notifyListeners();
}

}  // namespace lumra::telegram
