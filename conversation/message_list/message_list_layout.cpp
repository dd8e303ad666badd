#include "conversation/message_list/message_list_layout.h"

#include <algorithm>

namespace lumra::conversation {

std::vector<QString> MessageListLayout::setItems(std::vector<MessageListItem> items) {
  std::vector<QString> changed;
  std::vector<Entry> entries;
  entries.reserve(items.size());
  for (const MessageListItem& item : items) {
    const int old = _items.empty() ? -1 : indexOf(item.key);
    if (old < 0) {
      entries.push_back({_estimatedHeight, 0});
    } else if (_items[size_t(old)].revision != item.revision) {
      // Keep the old height as the estimate: most changes barely move it.
      entries.push_back({_entries[size_t(old)].height, 0});
      changed.push_back(item.key);
    } else {
      entries.push_back(_entries[size_t(old)]);
    }
  }
  _items = std::move(items);
  _entries = std::move(entries);
  _indexByKey.clear();
  _indexed = false;
  // Built in one pass: each node passes its sum on to its parent.
  _tree.assign(_entries.size() + 1, 0);
  _contentHeight = 0;
  for (size_t i = 1; i < _tree.size(); ++i) {
    _tree[i] += _entries[i - 1].height;
    _contentHeight += _entries[i - 1].height;
    if (const size_t parent = i + (i & -i); parent < _tree.size()) _tree[parent] += _tree[i];
  }
  return changed;
}

int MessageListLayout::indexOf(const QString& key) const {
  ensureIndex();
  return _indexByKey.value(key, -1);
}

void MessageListLayout::ensureIndex() const {
  if (_indexed) return;
  _indexByKey.reserve(qsizetype(_items.size()));
  for (int i = 0; i < int(_items.size()); ++i) _indexByKey.insert(_items[size_t(i)].key, i);
  _indexed = true;
}

bool MessageListLayout::isMeasured(int index, int width) const {
  return _entries[size_t(index)].measuredWidth == width;
}

bool MessageListLayout::setMeasuredHeight(int index, int width, int height) {
  Entry& entry = _entries[size_t(index)];
  entry.measuredWidth = width;
  if (entry.height == height) return false;
  const int delta = height - entry.height;
  entry.height = height;
  _contentHeight += delta;
  for (size_t i = size_t(index) + 1; i < _tree.size(); i += i & -i) _tree[i] += delta;
  return true;
}

qint64 MessageListLayout::bottomOf(int index) const {
  qint64 sum = 0;
  for (size_t i = size_t(index); i > 0; i -= i & -i) sum += _tree[i];
  return sum;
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
  return int(count);
}

std::pair<int, int> MessageListLayout::indexRange(qint64 from, qint64 to) const {
  // The first item whose top lies above `from`, then the last whose bottom lies below `to`.
  return {std::max(countWithin(from), 0), std::min(countWithin(to - 1), count() - 1)};
}

}  // namespace lumra::conversation
