#pragma once

#include "platform/process/process_runner.h"

namespace lumra::platform {

// Linux stand-in for the disk-image tool `hdiutil`: a disk image here is a tarball, "attach"
// unpacks it into the mount point and "detach" removes that folder. Every other program goes
// to `next` unchanged.
class DiskImageToolStandIn final : public ProcessRunner {
 public:
  explicit DiskImageToolStandIn(ProcessRunner& next) : _next(next) {}

  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;

 private:
  QCoro::Task<ProcessResult> attach(QString image, QString mountPoint);
  static ProcessResult detach(const QString& mountPoint);

  ProcessRunner& _next;
};

}  // namespace lumra::platform
