// Resolving the people behind a messenger's accounts at scale: 5,000 accounts, a tenth of them
// sharing a phone with an account of the other messenger, against a 2,000-contact address book.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include "core/await_all.h"
#include "core/db/app_database.h"
#include "core/logging/app_logger.h"
#include "features/participants/contacts_sqlite_ds.h"
#include "features/participants/participants_repository_impl.h"
#include "features/participants/participants_sqlite_ds.h"
#include "platform/address_book/json_file_address_book.h"
#include "platform/url_opener/recording_url_opener.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace {

using lumra::core::MessengerId;
using lumra::core::ParticipantEntity;
using lumra::testing::FakeChatModule;
namespace features = lumra::features;
namespace platform = lumra::platform;

constexpr int kContacts = 2000;
constexpr int kAccounts = 5000;
// The shared accounts are the last 500, numbers 4500 to 4999.
constexpr int kShared = kAccounts / 10;

// Pads to four digits, so 7 ends in 0007. The largest number asked for here is 4499, which keeps
// all phones equally long.
QString phone(int i) {
  return QStringLiteral("+44 20 7946 %1").arg(i, 4, 10, QLatin1Char('0'));
}

class NullLogger final : public lumra::core::AppLogger {
 public:
  void log(lumra::core::LogEntry) override {}
};

// Runs the event loop, idle between events, until `task` has finished.
template <typename T>
T run(QCoro::Task<T> task) {
  std::optional<T> result;
  std::exception_ptr error;
  QEventLoop loop;
  // The lambda captures nothing: the coroutine frame keeps its parameters, while captures would go
  // with the temporary lambda even if the task were still suspended.
  [](QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error,
     QEventLoop& loop) -> QCoro::Task<> {
    try {
      result.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    loop.quit();
  }(std::move(task), result, error, loop);
  // A task that finished without suspending has already called quit(), which does nothing on a
  // loop not yet running; exec() would then wait forever.
  if (!result && !error) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

void run(QCoro::Task<> task) {
  // There is no std::optional<void> to hold a result, so the task is wrapped in one that returns a
  // bool and handed to the template above.
  run([](QCoro::Task<> task) -> QCoro::Task<bool> {
    co_await std::move(task);
    co_return true;
  }(std::move(task)));
}

// The member order matters on the way down: people goes before contacts, which it was built on,
// then db, and dir last, after the database whose file lies in it.
struct Directory {
  explicit Directory(const QString& addressBookPath) : addressBook(addressBookPath) {
    db = run(lumra::core::db::openAppDatabase(dir.filePath("app.db").toStdString()));
    contacts = std::make_unique<features::DeviceContactsRepository>(
        dir.path(), std::make_unique<features::ContactsSqliteDs>(*db), logger, addressBook,
        urlOpener);
    people = std::make_unique<features::ParticipantsRepositoryImpl>(
        *contacts, logger, std::make_unique<features::ParticipantsSqliteDs>(*db));
    run(people->init());
  }

  QTemporaryDir dir;
  NullLogger logger;
  platform::JsonFileAddressBook addressBook;
  platform::RecordingUrlOpener urlOpener;
  std::unique_ptr<lumra::core::db::Database> db;
  std::unique_ptr<features::DeviceContactsRepository> contacts;
  std::unique_ptr<features::ParticipantsRepositoryImpl> people;
};

void BM_ResolveAccountsAgainstAddressBook(benchmark::State& state) {
  FakeChatModule telegram(MessengerId::telegram);
  FakeChatModule whatsapp(MessengerId::whatsapp);
  telegram.registerMappers();
  whatsapp.registerMappers();
  QTemporaryDir bookDir;
  const QString bookPath = QDir(bookDir.path()).filePath("book.json");
  {
    // This book lives only in the inner block, so it is gone before a Directory opens its own over
    // the same file.
    platform::JsonFileAddressBook book(bookPath);
    book.setPermission(platform::JsonFileAddressBook::Permission::granted);
    // Contact i gets number 2i without spaces, so the book holds the even numbers 0 to 3998, while
    // the accounts below give theirs with spaces.
    for (int i = 0; i < kContacts; ++i) {
      // Written the way people type them; every other contact matches an account's phone.
      book.putContact({.id = QString::number(i),
                       .displayName = QStringLiteral("Contact %1").arg(i),
                       .phones = {{phone(2 * i).remove(u' '), {}, "mobile", {}, false}}});
    }
  }
  std::size_t persons = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass starts on a new database in a new folder, so no lookup finds people stored by an
    // earlier pass; setting it up is not timed.
    auto directory = std::make_unique<Directory>(bookPath);
    state.ResumeTiming();
    std::vector<QCoro::Task<ParticipantEntity>> lookups;
    for (int i = 0; i < kAccounts; ++i) {
      const bool shared = i >= kAccounts - kShared;
      const auto& module = i % 2 || shared ? whatsapp : telegram;
      // A shared account reuses the phone of an even-numbered Telegram account: 4500 gets number
      // 0, 4501 gets 2 and 4999 gets 998. The others use their own index, so their phones do not
      // repeat.
      const int number = shared ? (i - (kAccounts - kShared)) * 2 : i;
      lookups.push_back(directory->people->fetchParticipantByMessengerParticipant(
          module.id(QString::number(i)), QStringLiteral("Account %1").arg(i), {phone(number)}));
    }
    persons = run(lumra::core::awaitAll(std::move(lookups))).size();
    state.PauseTiming();
    directory.reset();
    state.ResumeTiming();
  }
  state.counters["accounts"] = static_cast<double>(persons);
}
BENCHMARK(BM_ResolveAccountsAgainstAddressBook)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
