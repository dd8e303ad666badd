#include <QString>

#include "app/lumra_main.h"
#include "testing/seeded_modules/seeded_modules.h"

// The app over fake messenger modules seeded from a file of chats ($LUMRA_SEED, else the seed
// beside the seeded modules), for running and driving the screens before the real modules.
int main(int argc, char** argv) {
  const QString path = qEnvironmentVariableIsSet("LUMRA_SEED")
                           ? qEnvironmentVariable("LUMRA_SEED")
                           : lumra::testing::defaultSeedPath();
  const auto seed = lumra::testing::loadSeed(path);
  return lumra::app::runLumra(argc, argv, [seed](lumra::app::RootDependency& scope) {
    return lumra::testing::seededModules(
        seed, {.muteSettings = scope.notificationFilterRepository.get(),
               .people = scope.participantsRepository.get()});
  });
}
