#pragma once

#include <vector>

#include "app/root_dependency.h"
#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// The local run's chat modules: fake ones over `seed`, using the signed-in scope's groups,
// local send-later store, people directory and mute settings as the real modules do; iMessage
// sets up the Messages folder through the plug-in on the scope's channels, as the app's own
// module does.
app::RootDependency::ModulesFactory localRunModules(std::vector<SeedDialog> seed);

}  // namespace lumra::testing
