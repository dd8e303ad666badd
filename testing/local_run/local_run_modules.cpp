#include "testing/local_run/local_run_modules.h"

namespace lumra::testing {

app::RootDependency::ModulesFactory localRunModules(std::vector<SeedDialog> seed) {
  return [seed = std::move(seed)](app::RootDependency& scope) {
    return seededModules(seed, {.groups = *scope.groupsRepository,
                                .localSendLater = scope.localSendLaterRepository.get(),
                                .people = scope.participantsRepository.get(),
                                .muteSettings = scope.notificationFilterRepository.get()});
  };
}

}  // namespace lumra::testing
