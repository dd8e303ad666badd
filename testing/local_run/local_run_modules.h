#pragma once

#include <vector>

#include "app/root_dependency.h"
#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// The local run's chat modules: fake ones over `seed`, using the signed-in scope's groups,
// local send-later store, people directory and mute settings as the real modules do.
app::RootDependency::ModulesFactory localRunModules(std::vector<SeedDialog> seed);

}  // namespace lumra::testing
