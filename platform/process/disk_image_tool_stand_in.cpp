/*
 * Answers `hdiutil` calls with file operations and passes other programs on. `run` picks the verb
 * from the first argument; `attach` checks the image, makes the mount point and has `_next` run
 * `tar`, and `detach` deletes the folder again. Failures of these steps come back as exit code 1
 * with a message in the error output, the way a real tool reports them, so callers check the
 * result.
 */
#include "platform/process/disk_image_tool_stand_in.h"

#include <QDir>
#include <QFileInfo>

namespace lumra::platform {
namespace {

ProcessResult failure(const QString& message) {
  return ProcessResult{.exitCode = 1, .standardOutput = {}, .standardError = message};
}

ProcessResult success(const QString& output) {
  return ProcessResult{.exitCode = 0, .standardOutput = output, .standardError = {}};
}

// The value after `option` in an argument list, or an empty text.
QString optionValue(const QStringList& arguments, const QString& option) {
  // For {"attach", "a.dmg", "-mountpoint", "/m"} the option is at 2 and the value at 3, "/m". An
  // option that comes last has no value and gives an empty text.
  const auto at = arguments.indexOf(option);
  return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

}  // namespace

QCoro::Task<ProcessResult> DiskImageToolStandIn::run(QString program, QStringList arguments) {
  if (program != QLatin1String("hdiutil")) co_return co_await _next.run(program, arguments);
  // `value` gives an empty text for a missing argument, so an empty list ends in the unknown-verb
  // failure.
  const auto verb = arguments.value(0);
  if (verb == QLatin1String("attach")) {
    co_return co_await attach(arguments.value(1),
                              optionValue(arguments, QStringLiteral("-mountpoint")));
  }
  if (verb == QLatin1String("detach")) co_return detach(arguments.value(1));
  co_return failure(QStringLiteral("hdiutil: unknown verb \"%1\"").arg(verb));
}

QCoro::Task<ProcessResult> DiskImageToolStandIn::attach(QString image, QString mountPoint) {
  if (!QFileInfo(image).isFile()) {
    co_return failure(QStringLiteral("hdiutil: attach failed - No such file or directory"));
  }
  if (mountPoint.isEmpty() || !QDir().mkpath(mountPoint)) {
    co_return failure(QStringLiteral("hdiutil: attach failed - cannot create mount point"));
  }
  const QStringList tarArguments{QStringLiteral("-xf"), image, QStringLiteral("-C"), mountPoint};
  auto unpacked = co_await _next.run(QStringLiteral("tar"), tarArguments);
  if (unpacked.exitCode != 0) {
    // Takes the partly unpacked files away with the folder, so a failed attach does not look
    // mounted.
    QDir(mountPoint).removeRecursively();
    co_return failure("hdiutil: attach failed - " + unpacked.standardError.trimmed());
  }
  co_return success(mountPoint + "\n");
}

ProcessResult DiskImageToolStandIn::detach(const QString& mountPoint) {
  QDir dir(mountPoint);
  // The empty test must stay: QDir reads an empty path as the working directory, which
  // `removeRecursively` would then delete.
  if (mountPoint.isEmpty() || !dir.exists()) {
    return failure(QStringLiteral("hdiutil: detach failed - No such file or directory"));
  }
  if (!dir.removeRecursively()) {
    return failure(QStringLiteral("hdiutil: detach failed - Resource busy"));
  }
  return success(mountPoint + " ejected.\n");
}

}  // namespace lumra::platform
