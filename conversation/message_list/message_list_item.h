#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace lumra::conversation {

// One entry of a message list: a message, or a band, separator, section or spacer, named by a
// key that stays the same while the entry lives. A new `revision` tells the list that the
// entry's row shows something else now (an edit, a reaction, a status) and must be rebuilt.
struct MessageListItem {
  QString key;
  quint64 revision = 0;

  bool operator==(const MessageListItem&) const = default;
};

// A change of a list in place: `inserted` takes the place of the `count` items from `first` on.
struct MessageListSplice {
  int first = 0;
  int count = 0;
  std::vector<MessageListItem> inserted;
};

}  // namespace lumra::conversation
