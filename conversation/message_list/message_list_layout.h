#pragma once

#include <span>
#include <vector>

#include "conversation/message_list/key_slots.h"
#include "conversation/message_list/message_list_item.h"

namespace lumra::conversation {

// Where the items of a bottom-up list sit, newest (index 0) at the bottom: each item's height,
// measured at a row width or estimated until its row is first built, and its distance from the
// bottom of the content. Heights stay cached per key across changes of the item sequence, until
// the item's revision or the row width changes.
//
// A change costs what it changes, not what is loaded: the items sit in a run of slots with room
// at both ends, so a new message at the bottom or an older page at the top takes free slots,
// and a change in the middle moves only the shorter side. Distances are sums over a Fenwick
// tree of the slots, so a row measured anywhere costs a logarithm, and the key index holds each
// key's slot, updated with the slots that move. A list laid out again gets room for half its
// items more, a quarter at each end: the slots cost memory for every item loaded.
class MessageListLayout {
 public:
  explicit MessageListLayout(int estimatedHeight) : _estimatedHeight(estimatedHeight) {}

  // The new sequence, newest first: only the run between the unchanged head and tail changes.
  // Returns the keys whose revision changed.
  std::vector<QString> setItems(std::vector<MessageListItem> items);
  // Puts `inserted` in place of the `count` items from `first` on. An inserted key must not be
  // elsewhere in the list; one that was among the replaced keeps its height. Returns the keys
  // whose revision changed.
  std::vector<QString> splice(int first, int count, std::vector<MessageListItem> inserted);

  std::span<const MessageListItem> items() const {
    return {_items.data() + _first, size_t(_count)};
  }
  int count() const { return _count; }
  // -1 when the key is not in the list.
  int indexOf(const QString& key) const;

  // Whether `index` has a height measured at `width`.
  bool isMeasured(int index, int width) const;
  // Records a measured height; returns whether the item's height changed.
  bool setMeasuredHeight(int index, int width, int height);
  int height(int index) const { return _entries[slotOf(index)].height; }

  qint64 contentHeight() const { return _contentHeight; }
  // Distance from the content's bottom edge to the item's bottom edge.
  qint64 bottomOf(int index) const { return prefix(slotOf(index)); }
  qint64 topOf(int index) const { return bottomOf(index) + height(index); }
  // The items overlapping [from, to), in distances from the content's bottom: [first, last],
  // first the newest. Empty (first > last) when none.
  std::pair<int, int> indexRange(qint64 from, qint64 to) const;

 private:
  struct Entry {
    int height = 0;
    int measuredWidth = 0;  // 0: estimated
  };

  size_t slotOf(int index) const { return size_t(_first + index); }
  size_t capacity() const { return _items.size(); }
  // The Fenwick tree's point update and prefix sum over the slots.
  void add(size_t slot, qint64 delta);
  qint64 prefix(size_t count) const;
  // The entries of the inserted items: kept for keys among the replaced ones.
  std::vector<Entry> entriesFor(int first, int count, const std::vector<MessageListItem>& inserted,
                                std::vector<QString>& changed) const;
  // Moves the items of slots [from, to) by `by` slots.
  void moveSlots(size_t from, size_t to, std::ptrdiff_t by);
  // The whole sequence laid out again in slots of a fitting capacity.
  void relayout(int first, int count, std::vector<MessageListItem> inserted,
                std::vector<Entry> entries);
  void rebuildTree();
  // The number of items, counted from the bottom, whose heights sum to at most `distance`.
  int countWithin(qint64 distance) const;
  // Fills the key index if it waits.
  void indexKeys() const;

  int _estimatedHeight;
  // By slot; the slots outside [_first, _first + _count) are empty and count no height.
  std::vector<MessageListItem> _items;
  std::vector<Entry> _entries;
  std::vector<qint64> _tree{0};  // 1-based
  int _first = 0;
  int _count = 0;
  mutable KeySlots _slotByKey;
  mutable bool _keysIndexed = true;
  qint64 _contentHeight = 0;
};

}  // namespace lumra::conversation
