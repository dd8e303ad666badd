// Serves the fake backend until SIGINT or SIGTERM; prints its base address first.
//   lumra_fake_backend [--port N] [--state FILE]
// With --state, what it issued is kept in FILE and a later run on that file carries on with it.
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <string>

#include "testing/fake_backend/fake_backend.h"

int main(int argc, char** argv) {
  int port = 0;
  std::string stateFile;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 == argc) {
      std::cerr << option << " needs a value\n";
      return 2;
    }
    if (option == "--port") {
      port = std::stoi(argv[i + 1]);
    } else if (option == "--state") {
      stateFile = argv[i + 1];
    } else {
      std::cerr << "Unknown option " << option << '\n';
      return 2;
    }
  }
  // Blocked before the server threads start, so that only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  try {
    lumra::testing::FakeBackend backend(port, stateFile);
    std::cout << backend.baseUrl() << std::endl;
    int received = 0;
    sigwait(&stop, &received);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
