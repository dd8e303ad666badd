/*
 * Puts the real WhatsApp module in front of two loopback servers: one plays the web page, the
 * other hands out the browser's disk image. The first call of `module` brings them up through
 * `start`, which writes the image to a temporary folder, hashes it and registers its download
 * paths before the image server listens. `module` then passes the servers' addresses and that hash
 * to the module as its settings. `Servers` holds what must live and end together, including the
 * flag that lets held transfers finish.
 */
#include "testing/local_run/local_whatsapp.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "app/whatsapp_module.h"
#include "core/ui/qr_code_view.h"
#include "testing/browser_image/browser_image.h"
#include "testing/local_run/run_state.h"
#include "testing/local_run/whatsapp_account.h"
#include "whatsapp/login/whatsapp_login_view.h"

namespace lumra::testing {

namespace {

// Answers `image` with its whole length announced but sends only its first half until
// `released`; then the transfer is cut.
void serveHeldHalfway(httplib::Server& server, const std::string& path, const QString& image,
                      std::shared_ptr<const std::atomic_bool> released) {
  server.Get(path, [image, released](const httplib::Request&, httplib::Response& response) {
    // Shared because the provider below is kept as a copyable function, which a QFile is not; the
    // file stays open until the transfer is dropped.
    auto file = std::make_shared<QFile>(image);
    file->open(QIODevice::ReadOnly);
    response.set_content_provider(
        file->size(), "application/octet-stream",
        [file, released](size_t offset, size_t length, httplib::DataSink& sink) {
          const size_t half = file->size() / 2;
          if (offset < half) {
            file->seek(static_cast<qint64>(offset));
            // Never reads past the middle: of 101 bytes `half` is 50, so a call at offset 40 reads
            // at most 10.
            const auto chunk = file->read(static_cast<qint64>(std::min(length, half - offset)));
            return sink.write(chunk.constData(), chunk.size());
          }
          while (!*released) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          // False makes httplib give up the transfer short of the announced length. Until then the
          // wait above occupies one of the server's worker threads.
          return false;
        });
  });
}

// Tells the page each time the app shows its QR code in a WhatsApp sign-in view, so that the
// user sees the code before the page pairs.
class QrShownWatcher final : public QObject {
 public:
  // Installed on the application, the filter sees the events of every widget; Qt removes it when
  // this object is destroyed.
  explicit QrShownWatcher(FakeWhatsappPage& page) : _page(page) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !dynamic_cast<core::ui::QrCodeView*>(watched))
      return false;
    // The code view counts only inside a WhatsApp sign-in view, at whatever depth; a QR code shown
    // elsewhere runs out of parents and tells the page nothing.
    for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
      if (dynamic_cast<whatsapp::WhatsappLoginView*>(widget)) {
        _page.qrShown();
        break;
      }
    }
    // False lets the event go on to its widget.
    return false;
  }

 private:
  FakeWhatsappPage& _page;
};

}  // namespace

struct LocalWhatsapp::Servers {
  explicit Servers(FakeWhatsappPageOptions options)
      : page(std::move(options)), qrWatcher(std::make_unique<QrShownWatcher>(page)) {}
  // Before the members go: a held transfer must end before its server can stop.
  ~Servers() { *released = true; }

  FakeWhatsappPage page;
  // Declared after `page`, which it refers to, so that it is destroyed first.
  std::unique_ptr<QrShownWatcher> qrWatcher;
  // The browser image, served from disk.
  QTemporaryDir imageFolder;
  // Declared after `imageFolder`, so that the server stops before the folder it reads from is
  // removed.
  LoopbackServer images;
  QByteArray imageSha256;
  // Shared with the held routes, whose transfers poll it on the server's threads while the
  // destructor sets it on another; hence the atomic.
  std::shared_ptr<std::atomic_bool> released = std::make_shared<std::atomic_bool>(false);
};

LocalWhatsapp::LocalWhatsapp(std::vector<SeedDialog> seed, std::chrono::milliseconds pairAfter,
                             BrowserDownload download, PairingClock pairing)
    : _seed(std::move(seed)), _pairAfter(pairAfter), _download(download), _pairing(pairing) {}

// Defined here, where `Servers` is complete, as deleting it through the `unique_ptr` requires.
LocalWhatsapp::~LocalWhatsapp() = default;

void LocalWhatsapp::start() {
  const auto stateFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // The first start is saved in this folder just below, and QSaveFile creates no folders.
  QDir().mkpath(stateFolder);
  _servers = std::make_unique<Servers>(FakeWhatsappPageOptions{
      .account =
          whatsappAccount(_seed, firstStart(stateFolder + QStringLiteral("/whatsapp_started"))),
      .pairingFile = stateFolder + QStringLiteral("/whatsapp_pairing"),
      .sentFile = stateFolder + QStringLiteral("/whatsapp_sent"),
      .pairAfter = _pairAfter,
      .pairOnceQrShown = _pairing == PairingClock::fromQrShown});
  const auto image = writeChromiumImage(_servers->imageFolder.path());
  QFile imageFile(image);
  imageFile.open(QIODevice::ReadOnly);
  QCryptographicHash sha256(QCryptographicHash::Sha256);
  sha256.addData(&imageFile);
  _servers->imageSha256 = sha256.result().toHex();
  // Both processors' downloads are the same image, so `module` can give the one hash for either.
  for (const auto* name : {"/dl/Chromium.dmg", "/dl/ChromiumIntel.dmg"}) {
    if (_download == BrowserDownload::heldHalfway)
      serveHeldHalfway(_servers->images.routes(), name, image, _servers->released);
    else
      _servers->images.serveFile(name, image);
  }
  // Only after the routes: starting adds a catch-all route, which would win over a held one
  // registered later.
  _servers->images.start();
}

std::unique_ptr<whatsapp::WhatsappChatModule> LocalWhatsapp::module(app::RootDependency& scope) {
  // Later modules reuse the running servers, and with them the same page and image.
  if (!_servers) start();
  const auto supportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const auto cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  const auto page = _servers->page.url();
  return app::whatsappModule(
      scope, supportFolder, cacheFolder,
      whatsapp::ChromiumDownloadSettings{
          .downloadHost = _servers->images.url(QStringLiteral("/dl")),
          .appleSiliconSha256 = _servers->imageSha256,
          .intelSha256 = _servers->imageSha256,
          .mountPoint = cacheFolder + QStringLiteral("/chromium-volume")},
      whatsapp::WhatsappWebSettings{
          .rootUrl = page.toString(), .homePageUrl = page.toString(), .domain = page.authority()});
}

}  // namespace lumra::testing
