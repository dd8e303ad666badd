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

// Adds the splice that turns the run of items from `first` on from the keys `shown` into
// `items`, when the keys differ; a change of revision alone goes with the bumped keys.
inline void spliceItemsAt(int first, std::vector<QString>& shown,
                          std::vector<MessageListItem> items,
                          std::vector<MessageListSplice>& splices) {
  std::vector<QString> keys;
  keys.reserve(items.size());
  for (const MessageListItem& item : items) keys.push_back(item.key);
  if (keys == shown) return;
  splices.push_back({first, int(shown.size()), std::move(items)});
  shown = std::move(keys);
}

// Where, in the new sequence of messages, the ones outside the changed run may stand in
// another frame: the newer neighbour of the run, and the messages under which the unread band
// stood and stands. `ends` is what the shown and the new sequence share.
inline std::vector<std::size_t> framesToCheck(CommonEnds ends, std::size_t shownCount,
                                              std::size_t count, int shownUnread, int unread) {
  const std::size_t shownTo = shownCount - ends.tail;
  const std::size_t to = count - ends.tail;
  const bool changed = ends.head < shownTo || ends.head < to;
  std::vector<std::size_t> indices;
  if (changed && ends.head > 0) indices.push_back(ends.head - 1);
  if (!changed && unread == shownUnread) return indices;
  if (shownUnread > 0) {
    const auto bandBefore = std::size_t(shownUnread - 1);
    if (bandBefore < ends.head) indices.push_back(bandBefore);
    if (bandBefore >= shownTo && bandBefore < shownCount)
      indices.push_back(bandBefore - shownTo + to);
  }
  if (unread > 0) indices.push_back(std::size_t(unread - 1));
  return indices;
}

}  // namespace lumra::conversation
