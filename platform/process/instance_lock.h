#pragma once

#include <QString>
#include <chrono>
#include <memory>

namespace lumra::platform {

// Marks a folder as in use by this process, so that a second one stays off it. The kernel
// holds the mark for the process: it goes when the process ends, however it ends, and no
// program started from here inherits it.
class InstanceLock {
 public:
  // The mark of `folder` (made when missing); waits up to `wait` for the process holding it
  // to end. Null while another process holds it; a folder that cannot be marked is let be.
  static std::unique_ptr<InstanceLock> acquire(const QString& folder,
                                               std::chrono::milliseconds wait = {});
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : _fd(fd) {}

  int _fd;
};

}  // namespace lumra::platform
