#include "screen_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <stdexcept>

namespace lumra::testing {

void waitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 60000) throw std::runtime_error("The screen did not get there in time");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

}  // namespace lumra::testing
