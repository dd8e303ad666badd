#pragma once

#include <QHash>
#include <vector>

#include "conversation/message_list/message_list_item.h"

namespace lumra::conversation {

// Where the items of a bottom-up list sit, newest (index 0) at the bottom: each item's height,
// measured at a row width or estimated until its row is first built, and its distance from the
// bottom of the content. Heights stay cached per key across changes of the item sequence, until
// the item's revision or the row width changes.
class MessageListLayout {
 public:
  explicit MessageListLayout(int estimatedHeight) : _estimatedHeight(estimatedHeight) {}

  // The new sequence, newest first. Returns the keys whose revision changed.
  std::vector<QString> setItems(std::vector<MessageListItem> items);
  const std::vector<MessageListItem>& items() const { return _items; }
  int count() const { return int(_items.size()); }
  // -1 when the key is not in the list.
  int indexOf(const QString& key) const;

  // Whether `index` has a height measured at `width`.
  bool isMeasured(int index, int width) const;
  // Records a measured height; returns whether the item's height changed.
  bool setMeasuredHeight(int index, int width, int height);
  int height(int index) const { return _entries[size_t(index)].height; }

  qint64 contentHeight() const { return _bottoms.back(); }
  // Distance from the content's bottom edge to the item's bottom edge.
  qint64 bottomOf(int index) const { return _bottoms[size_t(index)]; }
  qint64 topOf(int index) const { return bottomOf(index) + height(index); }
  // The items overlapping [from, to), in distances from the content's bottom: [first, last],
  // first the newest. Empty (first > last) when none.
  std::pair<int, int> indexRange(qint64 from, qint64 to) const;

 private:
  struct Entry {
    int height = 0;
    int measuredWidth = 0;  // 0: estimated
  };
  void updateBottoms(int from);
  void ensureIndex() const;

  int _estimatedHeight;
  std::vector<MessageListItem> _items;
  std::vector<Entry> _entries;
  // Made on the first look-up after a change: opening a long list at the bottom needs none.
  mutable QHash<QString, int> _indexByKey;
  mutable bool _indexed = true;
  std::vector<qint64> _bottoms{0};
};

}  // namespace lumra::conversation
