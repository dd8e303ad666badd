#include "conversation/message_list/key_slots.h"

#include <QHash>

namespace lumra::conversation {

namespace {
constexpr size_t kMinBuckets = 16;
}  // namespace

quint32 KeySlots::hashOf(const QString& key) {
  // Mixed, so that the low bits that pick the bucket depend on all of Qt's hash: keys that
  // differ only in their last characters would otherwise crowd neighbouring buckets.
  return quint32((quint64(qHash(key, 0)) * 0x9E3779B97F4A7C15ull) >> 32);
}

size_t KeySlots::bucketsFor(size_t count) {
  // At most three entries in four buckets keeps the probes short.
  size_t buckets = kMinBuckets;
  while (count * 4 > buckets * 3) buckets *= 2;
  return buckets;
}

int KeySlots::find(Slots items, const QString& key) const {
  if (_count == 0) return -1;
  const quint32 hash = hashOf(key);
  for (size_t b = home(hash); _buckets[b].slotPlusOne != 0; b = next(b)) {
    const int slot = int(_buckets[b].slotPlusOne) - 1;
    if (_buckets[b].hash == hash && items[size_t(slot)].key == key) return slot;
  }
  return -1;
}

void KeySlots::insert(Slots items, int slot) {
  if (const size_t needed = bucketsFor(_count + 1); needed > _buckets.size()) {
    std::vector<Bucket> old = std::exchange(_buckets, std::vector<Bucket>(needed));
    for (const Bucket& bucket : old)
      if (bucket.slotPlusOne != 0) place(bucket);
  }
  place({quint32(slot + 1), hashOf(items[size_t(slot)].key)});
  ++_count;
}

void KeySlots::erase(Slots items, int slot) {
  size_t hole = bucketOf(items, slot);
  // Entries after the hole move back into it unless that would put them before their home.
  for (size_t b = next(hole); _buckets[b].slotPlusOne != 0; b = next(b)) {
    const size_t h = home(_buckets[b].hash);
    const bool homeAfterHole = hole <= b ? (hole < h && h <= b) : (hole < h || h <= b);
    if (!homeAfterHole) {
      _buckets[hole] = _buckets[b];
      hole = b;
    }
  }
  _buckets[hole] = {};
  --_count;
}

void KeySlots::move(Slots items, int from, int to) {
  _buckets[bucketOf(items, from)].slotPlusOne = quint32(to + 1);
}

void KeySlots::assign(Slots items, int first, int count) {
  _buckets.assign(bucketsFor(size_t(count)), {});
  _count = size_t(count);
  for (int slot = first; slot < first + count; ++slot)
    place({quint32(slot + 1), hashOf(items[size_t(slot)].key)});
}

size_t KeySlots::bucketOf(Slots items, int slot) const {
  size_t b = home(hashOf(items[size_t(slot)].key));
  while (_buckets[b].slotPlusOne != quint32(slot + 1)) {
    Q_ASSERT(_buckets[b].slotPlusOne != 0);
    b = next(b);
  }
  return b;
}

void KeySlots::place(Bucket bucket) {
  size_t b = home(bucket.hash);
  while (_buckets[b].slotPlusOne != 0) b = next(b);
  _buckets[b] = bucket;
}

}  // namespace lumra::conversation
