#include "telegram_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QtGlobal>
#include <thread>

#include "core/ports/named_port_registry.h"
#include "support/test_support.h"
#include "telegram/engine/receive/registrant_protocol.h"
#include "telegram/engine/tdlib/td_json_library.h"

namespace lumra::testing {

QString realTdjsonPath() {
  QString modules = qEnvironmentVariable("LUMRA_NODE_MODULES");
  if (modules.isEmpty()) modules = QStringLiteral(LUMRA_NODE_MODULES_DIR);
  return QDir(modules).filePath(QStringLiteral("@prebuilt-tdlib/linux-x64-glibc/libtdjson.so"));
}

QString fakeTdjsonPath() {
  return QStringLiteral(LUMRA_FAKE_TDJSON_PATH);
}

namespace {
QLibrary& fakeLibrary() {
  static QLibrary library(fakeTdjsonPath());
  return library;
}

template <typename Fn>
Fn fakeFunction(const char* name) {
  // resolve() loads the library on first use, so a library that fails to load ends in the same
  // error below as a missing function.
  auto fn = reinterpret_cast<Fn>(fakeLibrary().resolve(name));
  if (!fn) throw std::runtime_error(std::string("fake_tdjson lacks ") + name);
  return fn;
}
}  // namespace

void FakeTdjson::play(const std::string& script) {
  if (fakeFunction<int (*)(const char*)>("fake_tdjson_play")(script.c_str()) != 0) {
    throw std::runtime_error("fake_tdjson cannot read the script:\n" + script);
  }
}

void FakeTdjson::playScripts(const std::vector<std::string>& names, const std::string& before) {
  std::string script = before + "\n";
  for (const auto& name : names) {
    QFile file(QDir(QStringLiteral(LUMRA_FAKE_TDJSON_SCRIPTS))
                   .filePath(QString::fromStdString(name) + ".jsonl"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no script " + name);
    // The newline keeps a script without a trailing one from running into the first line of the
    // next.
    script += file.readAll().toStdString() + "\n";
  }
  play(script);
}

nlohmann::json FakeTdjson::sent() {
  return nlohmann::json::parse(fakeFunction<const char* (*)()>("fake_tdjson_sent")());
}

int FakeTdjson::pending() {
  return fakeFunction<int (*)()>("fake_tdjson_pending")();
}

void FakeTdjson::logOut(int clientId) {
  fakeFunction<void (*)(int)>("fake_tdjson_log_out")(clientId);
}

void quietRealTdlib() {
  telegram::TdJsonLibrary::open(realTdjsonPath())
      ->execute(R"({"@type":"setLogVerbosityLevel","new_verbosity_level":1})");
}

int threadsNamed(const std::string& name) {
  int count = 0;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + "/comm"));
    // A thread can end between the listing and this read; it is then left out.
    if (!comm.open(QIODevice::ReadOnly)) continue;
    // Linux keeps 15 characters of a thread name, so TdlibRxWorkerReceiver is compared as
    // TdlibRxWorkerRe, which stays distinct from the 13-character TdlibRxWorker.
    if (comm.readAll().trimmed().toStdString() == name.substr(0, 15)) ++count;
  }
  return count;
}

int pipelineReaders() {
  return threadsNamed("TdlibRxWorkerReceiver");
}

void waitForPipelineGone() {
  waitUntil([] {
    return !core::NamedPortRegistry::global()
                .lookupPortByName<telegram::RegistrantMessage>(telegram::kRegistrantPortName)
                .has_value() &&
           pipelineReaders() == 0 && threadsNamed("TdlibRxWorker") == 0;
  });
}

bool blockUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    // Checked after done(), so even a zero deadline gets one try, and the last sleep is followed
    // by another.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

namespace {
std::mutex captureMutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (context.category && QByteArray(context.category) == "lumra.telegram.engine") {
    std::lock_guard lock(captureMutex);
    captured << text;
  }
  // Passed on whatever the category, so captured lines still reach the handler that was there
  // before.
  if (previousHandler) previousHandler(type, context, text);
}
}  // namespace

EngineLogCapture::EngineLogCapture() {
  // The lines and the previous handler are shared by the whole file, so captures must not overlap;
  // a new one starts by dropping the lines of the last.
  std::lock_guard lock(captureMutex);
  captured.clear();
  previousHandler = qInstallMessageHandler(capture);
}

EngineLogCapture::~EngineLogCapture() {
  qInstallMessageHandler(previousHandler);
}

QStringList EngineLogCapture::lines() const {
  std::lock_guard lock(captureMutex);
  return captured;
}

}  // namespace lumra::testing
