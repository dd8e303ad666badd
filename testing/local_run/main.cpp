#include <QString>

#include "app/lumra_main.h"
#include "testing/local_run/local_run_modules.h"

// The app over fake iMessage and WhatsApp modules seeded from a file of chats ($LUMRA_SEED, else
// the seed beside the seeded modules) and the real Telegram module over the scripted TDLib
// playing the seed's Telegram chats, signed out first with LUMRA_TELEGRAM_SIGN_IN=1.
int main(int argc, char** argv) {
  const QString path = qEnvironmentVariableIsSet("LUMRA_SEED")
                           ? qEnvironmentVariable("LUMRA_SEED")
                           : lumra::testing::defaultSeedPath();
  const lumra::testing::LocalTelegram telegram{
      .library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH),
      .signIn = qEnvironmentVariable("LUMRA_TELEGRAM_SIGN_IN") == QStringLiteral("1")};
  return lumra::app::runLumra(
      argc, argv, lumra::testing::localRunModules(lumra::testing::loadSeed(path), telegram));
}
