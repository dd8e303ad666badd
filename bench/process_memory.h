#pragma once

#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

// What the memory benches read of this process, and the loop they let settle in between.
namespace lumra::bench {

inline double residentMegabytes() {
  QFile status("/proc/self/status");
  status.open(QIODevice::ReadOnly);
  for (const auto& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

// What the allocator holds in use, of every thread's heap.
inline double heapMegabytes() {
  const auto info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

inline void pumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace lumra::bench
