#pragma once

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lumra::testing {

// The fields of /proc/<pid>/stat from the state on: pid (comm) state ppid pgrp ...; comm may
// hold spaces, so they count from its closing bracket. Empty for a process gone.
inline QStringList statFields(const QString& pid) {
  QFile stat("/proc/" + pid + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(stat.readAll()).section(')', -1).split(' ', Qt::SkipEmptyParts);
}

// Whether the process has ended: gone, or a zombie nobody has reaped yet.
inline bool processGone(const QString& pid) {
  const auto fields = statFields(pid);
  return fields.isEmpty() || fields.at(0) == "Z";
}

// The process groups of the browsers whose command line names `profile`.
inline QSet<QString> browserGroups(const QString& profile) {
  QSet<QString> groups;
  for (const auto& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile cmdline("/proc/" + pid + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(profile.toUtf8()))
      continue;
    if (const auto fields = statFields(pid); fields.size() > 2) groups.insert(fields.at(2));
  }
  return groups;
}

// The process ids a record of launched browsers lists, one a line.
inline QStringList recordedPids(const QString& record) {
  QFile file(record);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Whether the record lists a process, zombies aside, of any of `groups`.
inline bool recordsAnyOf(const QString& record, const QSet<QString>& groups) {
  for (const auto& pid : recordedPids(record)) {
    const auto fields = statFields(pid.trimmed());
    if (fields.size() > 2 && fields.at(0) != "Z" && groups.contains(fields.at(2))) return true;
  }
  return false;
}

// How many processes, zombies aside, are still in any of `groups`.
inline int processesIn(const QSet<QString>& groups) {
  int count = 0;
  for (const auto& pid : QDir("/proc").entryList(QDir::Dirs)) {
    const auto fields = statFields(pid);
    if (fields.size() > 2 && fields.at(0) != "Z" && groups.contains(fields.at(2))) ++count;
  }
  return count;
}

}  // namespace lumra::testing
