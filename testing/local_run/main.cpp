#include <QString>
#include <chrono>
#include <memory>

#include "app/lumra_main.h"
#include "testing/local_run/local_run_modules.h"

namespace {

// How long the fake WhatsApp page shows its QR code before it pairs itself.
constexpr std::chrono::milliseconds kDefaultWhatsappPairAfter{4000};

}  // namespace

// The app over a fake iMessage module seeded from a file of chats ($LUMRA_SEED, else the seed
// beside the seeded modules), the real Telegram module over the scripted TDLib playing the
// seed's Telegram chats, signed out first with LUMRA_TELEGRAM_SIGN_IN=1, and the real WhatsApp
// module over the fake page playing the seed's WhatsApp chats, which pairs itself
// $LUMRA_WHATSAPP_PAIR_AFTER_MS after the app first shows its QR code.
int main(int argc, char** argv) {
  const QString path = qEnvironmentVariableIsSet("LUMRA_SEED")
                           ? qEnvironmentVariable("LUMRA_SEED")
                           : lumra::testing::defaultSeedPath();
  const auto seed = lumra::testing::loadSeed(path);
  const lumra::testing::LocalTelegram telegram{
      .library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH),
      .signIn = qEnvironmentVariable("LUMRA_TELEGRAM_SIGN_IN") == QStringLiteral("1")};
  bool pairAfterSet = false;
  const int pairAfterMs = qEnvironmentVariableIntValue("LUMRA_WHATSAPP_PAIR_AFTER_MS", &pairAfterSet);
  auto whatsapp = std::make_shared<lumra::testing::LocalWhatsapp>(
      seed, pairAfterSet ? std::chrono::milliseconds(pairAfterMs) : kDefaultWhatsappPairAfter,
      lumra::testing::LocalWhatsapp::BrowserDownload::whole,
      lumra::testing::LocalWhatsapp::PairingClock::fromQrShown);
  return lumra::app::runLumra(argc, argv,
                              lumra::testing::localRunModules(seed, telegram, std::move(whatsapp)));
}
