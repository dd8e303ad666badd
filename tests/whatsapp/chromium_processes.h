#pragma once

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

namespace lumra::testing {

// The process groups of the browsers whose command line names `profile`.
inline QSet<QString> browserGroups(const QString& profile) {
  QSet<QString> groups;
  for (const auto& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile cmdline("/proc/" + pid + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(profile.toUtf8()))
      continue;
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // pid (comm) state ppid pgrp ...; comm may hold spaces, so count from its closing bracket.
    const auto fields =
        QString::fromUtf8(stat.readAll()).section(')', -1).split(' ', Qt::SkipEmptyParts);
    if (fields.size() > 2) groups.insert(fields.at(2));
  }
  return groups;
}

// How many processes, zombies aside, are still in any of `groups`.
inline int processesIn(const QSet<QString>& groups) {
  int count = 0;
  for (const auto& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const auto fields =
        QString::fromUtf8(stat.readAll()).section(')', -1).split(' ', Qt::SkipEmptyParts);
    if (fields.size() > 2 && fields.at(0) != "Z" && groups.contains(fields.at(2))) ++count;
  }
  return count;
}

}  // namespace lumra::testing
