#pragma once

#include "app/root_dependency.h"

namespace lumra::app {

// Runs the app in this process until its window closes; returns the exit code. `modules` builds
// the messenger modules of each signed-in scope.
int runLumra(int argc, char** argv, RootDependency::ModulesFactory modules);
// The same with the modules this build has.
int runLumra(int argc, char** argv);

}  // namespace lumra::app
