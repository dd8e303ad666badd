#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <vector>

#include "conversation/message_list/message_list_item.h"

namespace lumra::conversation {

// How many items two sequences share at their start and then at their end: what lies between
// is all that changed.
struct CommonEnds {
  std::size_t head = 0;
  std::size_t tail = 0;
};

template <typename Old, typename New, typename Same>
CommonEnds commonEnds(const Old& old, const New& now, Same same) {
  const std::size_t most = std::min(old.size(), now.size());
  CommonEnds ends;
  while (ends.head < most && same(old[ends.head], now[ends.head])) ++ends.head;
  while (ends.tail < most - ends.head &&
         same(old[old.size() - 1 - ends.tail], now[now.size() - 1 - ends.tail]))
    ++ends.tail;
  return ends;
}

// A chat view's revision of each key of its list, and the keys bumped since the list last had
// them.
class MessageListRevisions {
 public:
  void bump(const QString& key) {
    ++_revisions[key];
    _bumped.insert(key);
  }
  MessageListItem item(const QString& key) const { return {key, _revisions.value(key)}; }
  std::vector<MessageListItem> takeBumped() {
    std::vector<MessageListItem> items;
    items.reserve(size_t(_bumped.size()));
    for (const QString& key : std::as_const(_bumped)) items.push_back(item(key));
    _bumped.clear();
    return items;
  }

 private:
  QHash<QString, quint64> _revisions;
  QSet<QString> _bumped;
};

// The keys of the items a chat view shows before its messages.
inline const QString kSpacerKey = QStringLiteral("spacer");
inline const QString kSuggestionsKey = QStringLiteral("suggestions");
inline const QString kScheduledKey = QStringLiteral("scheduled");

// The spacer and the suggestions, then the scheduled messages when there are some to show.
inline std::vector<MessageListItem> leadingItems(const MessageListRevisions& revisions,
                                                 bool showsScheduled) {
  std::vector<MessageListItem> items{revisions.item(kSpacerKey), revisions.item(kSuggestionsKey)};
  if (showsScheduled) items.push_back(revisions.item(kScheduledKey));
  return items;
}

// Adds the splice that turns the list's leading items from the keys `shown` into `leading`,
// when the keys differ; a change of revision alone goes with the bumped keys.
inline void spliceLeadingItems(std::vector<QString>& shown, std::vector<MessageListItem> leading,
                               std::vector<MessageListSplice>& splices) {
  std::vector<QString> keys;
  keys.reserve(leading.size());
  for (const MessageListItem& item : leading) keys.push_back(item.key);
  if (keys == shown) return;
  splices.push_back({0, int(shown.size()), std::move(leading)});
  shown = std::move(keys);
}

}  // namespace lumra::conversation
