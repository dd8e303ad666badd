#include "testing/local_run/local_whatsapp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/whatsapp_module.h"
#include "testing/browser_image/browser_image.h"
#include "testing/local_run/whatsapp_account.h"

namespace lumra::testing {

struct LocalWhatsapp::Servers {
  explicit Servers(FakeWhatsappPageOptions options) : page(std::move(options)) {}

  FakeWhatsappPage page;
  LoopbackServer images;
  QByteArray imageSha256;
};

LocalWhatsapp::LocalWhatsapp(std::vector<SeedDialog> seed, std::chrono::milliseconds pairAfter)
    : _seed(std::move(seed)), _pairAfter(pairAfter) {}

LocalWhatsapp::~LocalWhatsapp() = default;

void LocalWhatsapp::start() {
  const auto stateFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(stateFolder);
  QTemporaryDir scratch;
  const auto image = chromiumImage(scratch.path());
  _servers = std::make_unique<Servers>(
      FakeWhatsappPageOptions{.account = whatsappAccount(_seed),
                              .pairingFile = stateFolder + QStringLiteral("/whatsapp_pairing"),
                              .pairAfter = _pairAfter});
  _servers->imageSha256 = QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex();
  for (const auto* name : {"/dl/Chromium.dmg", "/dl/ChromiumIntel.dmg"})
    _servers->images.serve(name, image.toStdString());
  _servers->images.start();
}

std::unique_ptr<whatsapp::WhatsappChatModule> LocalWhatsapp::module(app::RootDependency& scope) {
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
      whatsapp::WhatsappWebSettings{.rootUrl = page.toString(),
                                    .homePageUrl = page.toString(),
                                    .domain = page.authority()});
}

}  // namespace lumra::testing
