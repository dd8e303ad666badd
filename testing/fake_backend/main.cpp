// Serves the fake backend until SIGINT or SIGTERM; prints its base address first.
#include <csignal>
#include <iostream>
#include <string>

#include "testing/fake_backend/fake_backend.h"

int main(int argc, char** argv) {
  const int port = argc > 2 && std::string(argv[1]) == "--port" ? std::stoi(argv[2]) : 0;
  // Blocked before the server threads start, so that only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  lumra::testing::FakeBackend backend(port);
  std::cout << backend.baseUrl() << std::endl;
  int received = 0;
  sigwait(&stop, &received);
  return 0;
}
