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
  _bottoms.assign(_items.size() + 1, 0);
  updateBottoms(0);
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
  entry.height = height;
  updateBottoms(index);
  return true;
}

void MessageListLayout::updateBottoms(int from) {
  for (size_t i = size_t(from); i < _entries.size(); ++i)
    _bottoms[i + 1] = _bottoms[i] + _entries[i].height;
}

std::pair<int, int> MessageListLayout::indexRange(qint64 from, qint64 to) const {
  // The first item whose top lies above `from`, then the last whose bottom lies below `to`.
  const auto first = std::upper_bound(_bottoms.begin() + 1, _bottoms.end(), from);
  const auto last = std::lower_bound(_bottoms.begin(), _bottoms.end() - 1, to);
  return {int(first - _bottoms.begin()) - 1, int(last - _bottoms.begin()) - 1};
}

}  // namespace lumra::conversation
