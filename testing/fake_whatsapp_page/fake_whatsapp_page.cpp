#include "testing/fake_whatsapp_page/fake_whatsapp_page.h"

#include <QFile>
#include <QSaveFile>
#include <mutex>

#include "testing/local_run/run_state.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares a function where it is used;
// inside lumra::testing the linker would look for it under that namespace.
static void initFakeWhatsappPage() {
  Q_INIT_RESOURCE(fake_whatsapp_page);
}

namespace lumra::testing {
namespace {

std::string resource(const char* name) {
  QFile file(QStringLiteral(":/fake_whatsapp_page/") + QLatin1String(name));
  file.open(QIODevice::ReadOnly);
  return file.readAll().toStdString();
}

// An empty path, a file that cannot be opened and a blank file all mean "not paired". Surrounding
// whitespace is dropped, so a file holding "abc" and a newline reads as "abc".
std::optional<std::string> readPairing(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const auto account = file.readAll().trimmed().toStdString();
  if (account.empty()) return std::nullopt;
  return account;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a reader meets the old
// pairing or the new one, not half of either.
void writePairing(const QString& path, const std::string& account) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(account.data(), static_cast<qint64>(account.size()));
  file.commit();
}

// Requests may be handled on several server threads, so the lock keeps two sends from mixing
// within one line.
void appendSent(const QString& path, const std::string& message) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  QFile file(path);
  if (!file.open(QIODevice::Append)) return;
  // One message must stay one line: "a\nb" is stored as "a b" and a closing newline. Line breaks
  // inside JSON strings are escaped, so the replacement touches just the layout between tokens.
  file.write(QByteArray::fromStdString(message).replace('\n', ' ') + '\n');
}

// The page's settings as a script it runs before its own; `qrShown` counts the QR codes the
// app has shown so far. The account, already as text, is spliced in whole.
std::string configScript(const FakeWhatsappPageOptions& options, const std::string& account,
                         int qrShown) {
  nlohmann::json config = nlohmann::json::object();
  config["qrShownBefore"] = qrShown;
  if (options.pairAfter) config["pairAfterMs"] = options.pairAfter->count();
  if (options.pairOnceQrShown) config["pairOnceQrShown"] = true;
  if (!options.pairingFile.isEmpty()) {
    config["keepsPairing"] = true;
    // Read at each request, so a pairing put or deleted since the last load counts at the next
    // one.
    if (const auto paired = readPairing(options.pairingFile)) config["paired"] = *paired;
  }
  if (!options.sentFile.isEmpty()) {
    config["keepsSends"] = true;
    config["sent"] = nlohmann::json(keptLines(options.sentFile));
  }
  auto script = "window.fakeConfig = " + config.dump() + ";\n";
  if (!account.empty()) script += "window.fakeConfig.account = " + account + ";\n";
  return script;
}

}  // namespace

FakeWhatsappPage::FakeWhatsappPage(FakeWhatsappPageOptions options) {
  static std::once_flag once;
  std::call_once(once, initFakeWhatsappPage);
  const auto page = resource("index.html");
  const auto script = resource("fake_whatsapp.js");
  _server.routes().Get("/", [page](const httplib::Request&, httplib::Response& response) {
    response.set_content(page, "text/html; charset=utf-8");
  });
  // As text, the account takes a fraction of the memory of its parsed form, and each page load
  // only copies it.
  const auto account = options.account.is_null() ? std::string() : options.account.dump();
  // Must precede the next handler, whose capture copies `options` and would otherwise carry the
  // parsed account along with its text.
  options.account = nullptr;
  _server.routes().Get("/fake_config.js", [options, account, shown = _qrShown](
                                              const httplib::Request&,
                                              httplib::Response& response) {
    response.set_content(configScript(options, account, *shown), "text/javascript; charset=utf-8");
  });
  if (!options.pairingFile.isEmpty()) {
    const auto file = options.pairingFile;
    _server.routes().Put("/pairing", [file](const httplib::Request& request, httplib::Response&) {
      writePairing(file, request.body);
    });
    _server.routes().Delete(
        "/pairing", [file](const httplib::Request&, httplib::Response&) { QFile::remove(file); });
  }
  if (!options.sentFile.isEmpty()) {
    const auto file = options.sentFile;
    _server.routes().Post("/sent", [file](const httplib::Request& request, httplib::Response&) {
      appendSent(file, request.body);
    });
  }
  _server.routes().Get("/qr_shown",
                       [shown = _qrShown](const httplib::Request&, httplib::Response& response) {
                         response.set_content(std::to_string(*shown), "text/plain");
                       });
  _server.routes().Get("/fake_whatsapp.js", [script, hold = _hold](const httplib::Request&,
                                                                   httplib::Response& response) {
    std::unique_lock lock(hold->mutex);
    // Blocks this request's thread while the script is held; when it is not, the condition is
    // already true and the answer goes out at once.
    hold->released.wait(lock, [&] { return !hold->held; });
    response.set_content(script, "text/javascript; charset=utf-8");
  });
  _server.start();
}

FakeWhatsappPage::~FakeWhatsappPage() {
  // The server stops only once every request has been answered.
  releaseScript();
}

void FakeWhatsappPage::holdScript() {
  std::lock_guard lock(_hold->mutex);
  _hold->held = true;
}

void FakeWhatsappPage::releaseScript() {
  {
    std::lock_guard lock(_hold->mutex);
    // Changed under the mutex, so a request between checking the flag and falling asleep cannot
    // miss the wake-up that follows.
    _hold->held = false;
  }
  _hold->released.notify_all();
}

QUrl FakeWhatsappPage::url(const QString& query) const {
  auto url = _server.url(QStringLiteral("/"));
  if (!query.isEmpty()) url.setQuery(query);
  return url;
}

}  // namespace lumra::testing
