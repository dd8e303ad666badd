#pragma once

namespace lumra::app {

// Runs the app in this process until its window closes; returns the exit code.
int runLumra(int argc, char** argv);

}  // namespace lumra::app
