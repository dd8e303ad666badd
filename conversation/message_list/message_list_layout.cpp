#include "conversation/message_list/message_list_layout.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "conversation/message_list/message_list_diff.h"

namespace lumra::conversation {

namespace {
// The fewest slots a layout keeps: a short list grows a while before it is laid out again.
constexpr size_t kMinCapacity = 64;
}  // namespace

std::vector<QString> MessageListLayout::setItems(std::vector<MessageListItem> items) {
  const auto old = this->items();
  const auto [head, tail] = commonEnds(old, items, std::equal_to<>());
  items.erase(items.end() - std::ptrdiff_t(tail), items.end());
  items.erase(items.begin(), items.begin() + std::ptrdiff_t(head));
  return splice(int(head), int(old.size() - head - tail), std::move(items));
}

std::vector<QString> MessageListLayout::splice(int first, int count,
                                               std::vector<MessageListItem> inserted) {
  indexKeys();
  std::vector<QString> changed;
  std::vector<Entry> entries = entriesFor(first, count, inserted, changed);
  const int delta = int(inserted.size()) - count;
  const int newCount = _count + delta;
  // The shorter side moves, to make room or to close the gap. Where it has no room the items
  // are laid out again with room at both ends: moving the longer side instead would cost every
  // item loaded, page after page, until that end ran out of room as well.
  const int head = first;
  const int tail = _count - first - count;
  const bool moveHead = head <= tail;
  const bool fits = moveHead ? delta <= _first : size_t(_first + _count + delta) <= capacity();
  const bool roomy = capacity() > 4 * kMinCapacity && size_t(newCount) * 8 < capacity();
  if (!fits || roomy) {
    relayout(first, count, std::move(inserted), std::move(entries));
    return changed;
  }
  for (int i = first; i < first + count; ++i) {
    const size_t slot = slotOf(i);
    _slotByKey.erase(_items, int(slot));
    add(slot, -_entries[slot].height);
    _items[slot] = {};
    _entries[slot] = {};
  }
  if (delta != 0 && moveHead) {
    moveSlots(slotOf(0), slotOf(first), -delta);
    _first -= delta;
  } else if (delta != 0) {
    moveSlots(slotOf(first + count), slotOf(_count), delta);
  }
  _count = newCount;
  for (size_t j = 0; j < inserted.size(); ++j) {
    const size_t slot = slotOf(first + int(j));
    _items[slot] = std::move(inserted[j]);
    _slotByKey.insert(_items, int(slot));
    _entries[slot] = entries[j];
    add(slot, entries[j].height);
  }
  return changed;
}

std::vector<MessageListLayout::Entry> MessageListLayout::entriesFor(
    int first, int count, const std::vector<MessageListItem>& inserted,
    std::vector<QString>& changed) const {
  std::vector<Entry> entries;
  entries.reserve(inserted.size());
  const int from = int(slotOf(first));
  const int to = int(slotOf(first + count));
  for (const MessageListItem& item : inserted) {
    // Nothing replaced, nothing to keep: a long first page needs no look-ups.
    const int slot = count == 0 ? -1 : _slotByKey.find(_items, item.key);
    if (slot < from || slot >= to) {
      entries.push_back({_estimatedHeight, 0});
    } else if (_items[size_t(slot)].revision != item.revision) {
      // Keep the old height as the estimate: most changes barely move it.
      entries.push_back({_entries[size_t(slot)].height, 0});
      changed.push_back(item.key);
    } else {
      entries.push_back(_entries[size_t(slot)]);
    }
  }
  return entries;
}

void MessageListLayout::moveSlots(size_t from, size_t to, std::ptrdiff_t by) {
  // Point updates while they cost less than summing the tree again.
  const bool rebuild = (to - from) * 2 * size_t(std::bit_width(capacity())) > capacity();
  const auto move = [&](size_t slot) {
    const size_t target = size_t(std::ptrdiff_t(slot) + by);
    if (!rebuild) {
      add(slot, -_entries[slot].height);
      add(target, _entries[slot].height);
    }
    _slotByKey.move(_items, int(slot), int(target));
    _items[target] = std::move(_items[slot]);
    _items[slot] = {};
    _entries[target] = std::exchange(_entries[slot], {});
  };
  if (by > 0) {
    for (size_t slot = to; slot-- > from;) move(slot);
  } else {
    for (size_t slot = from; slot < to; ++slot) move(slot);
  }
  if (rebuild) rebuildTree();
}

void MessageListLayout::relayout(int first, int count, std::vector<MessageListItem> inserted,
                                 std::vector<Entry> entries) {
  const int newCount = _count - count + int(inserted.size());
  if (_count == 0) {
    // A list's first items are taken as they come, without room at the ends: a long chat opens
    // without a copy of them, and the first change at an end lays them out again with room.
    _items = std::move(inserted);
    _entries = std::move(entries);
    _first = 0;
    _count = newCount;
    // Nor with a hash of each key: the key index waits for the first look-up or change.
    _keysIndexed = false;
    rebuildTree();
    return;
  }
  const size_t size = size_t(newCount) + size_t(newCount) / 2 + kMinCapacity;
  std::vector<MessageListItem> items(size);
  std::vector<Entry> itemEntries(size);
  const int newFirst = int(size - size_t(newCount)) / 2;
  size_t slot = size_t(newFirst);
  const auto take = [&](int index) {
    items[slot] = std::move(_items[slotOf(index)]);
    itemEntries[slot++] = _entries[slotOf(index)];
  };
  for (int i = 0; i < first; ++i) take(i);
  for (size_t j = 0; j < inserted.size(); ++j) {
    items[slot] = std::move(inserted[j]);
    itemEntries[slot++] = entries[j];
  }
  for (int i = first + count; i < _count; ++i) take(i);
  _items = std::move(items);
  _entries = std::move(itemEntries);
  _first = newFirst;
  _count = newCount;
  _slotByKey.assign(_items, _first, _count);
  rebuildTree();
}

void MessageListLayout::rebuildTree() {
  // Built in one pass: each node passes its sum on to its parent.
  _tree.assign(capacity() + 1, 0);
  _contentHeight = 0;
  for (size_t i = 1; i < _tree.size(); ++i) {
    _tree[i] += _entries[i - 1].height;
    _contentHeight += _entries[i - 1].height;
    if (const size_t parent = i + (i & -i); parent < _tree.size()) _tree[parent] += _tree[i];
  }
}

void MessageListLayout::add(size_t slot, qint64 delta) {
  if (delta == 0) return;
  _contentHeight += delta;
  for (size_t i = slot + 1; i < _tree.size(); i += i & -i) _tree[i] += delta;
}

qint64 MessageListLayout::prefix(size_t count) const {
  qint64 sum = 0;
  for (size_t i = count; i > 0; i -= i & -i) sum += _tree[i];
  return sum;
}

void MessageListLayout::indexKeys() const {
  if (std::exchange(_keysIndexed, true)) return;
  _slotByKey.assign(_items, _first, _count);
}

int MessageListLayout::indexOf(const QString& key) const {
  indexKeys();
  const int slot = _slotByKey.find(_items, key);
  return slot < 0 ? -1 : slot - _first;
}

bool MessageListLayout::isMeasured(int index, int width) const {
  return _entries[slotOf(index)].measuredWidth == width;
}

bool MessageListLayout::setMeasuredHeight(int index, int width, int height) {
  Entry& entry = _entries[slotOf(index)];
  entry.measuredWidth = width;
  if (entry.height == height) return false;
  add(slotOf(index), height - entry.height);
  entry.height = height;
  return true;
}

int MessageListLayout::countWithin(qint64 distance) const {
  if (distance < 0) return -1;
  size_t count = 0;
  size_t step = 1;
  while (step * 2 < _tree.size()) step *= 2;
  for (; step > 0; step /= 2) {
    if (count + step < _tree.size() && _tree[count + step] <= distance) {
      count += step;
      distance -= _tree[count];
    }
  }
  // The empty slots below the first item count no height, so all of them are within.
  return int(count) - _first;
}

std::pair<int, int> MessageListLayout::indexRange(qint64 from, qint64 to) const {
  // The first item whose top lies above `from`, then the last whose bottom lies below `to`.
  return {std::clamp(countWithin(from), 0, count()), std::min(countWithin(to - 1), count() - 1)};
}

}  // namespace lumra::conversation
