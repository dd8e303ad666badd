/*
 * Decides whether typed text finds a command and which of its titles the row then shows.
 */
#include "inbox/command_bar/command_filter.h"

#include <QStringList>

namespace lumra::inbox {

bool commandMatches(const BarCommand& command, const QString& text) {
  QStringList titles{command.title()};
  titles += command.alternativeTitles();
  // Joining lets text span two titles; commandRowText then finds no single match and shows the
  // title.
  return titles.join(QLatin1Char(' ')).contains(text, Qt::CaseInsensitive);
}

QString commandRowText(const BarCommand& command, const QString& text) {
  QStringList titles{command.title()};
  titles += command.alternativeTitles();
  for (const auto& title : titles)
    if (title.contains(text, Qt::CaseInsensitive)) return title;
  return command.title();
}

}  // namespace lumra::inbox
