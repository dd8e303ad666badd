/*
 * Tests `done` before the clock on each round, so a condition that is already met returns at once
 * and one met late still counts.
 */
#include "screen_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <stdexcept>
#include <string>

namespace lumra::testing {

void waitFor(const std::function<bool()>& done, const char* what, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limit.count())
      throw std::runtime_error(std::string(what) + " did not come in time");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

}  // namespace lumra::testing
