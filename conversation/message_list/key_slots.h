#pragma once

#include <QString>
#include <QtGlobal>
#include <span>
#include <vector>

#include "conversation/message_list/message_list_item.h"

namespace lumra::conversation {

// Which slot of a layout holds each key: an open-addressing table of slot numbers with their
// keys' hashes, probed linearly. A key is confirmed against the item in its slot, so the table
// keeps no copy of the keys: it costs a few bytes an item, where a hash of strings costs tens
// and an allocation each, and a long list opens and stays that much lighter. The caller passes
// the slots' items to each call and keeps them in step: an item's entry goes in once it stands
// in its slot, and out (or moves) while it still stands there.
class KeySlots {
 public:
  using Slots = std::span<const MessageListItem>;

  // The slot holding `key`; -1 when none.
  int find(Slots items, const QString& key) const;
  void insert(Slots items, int slot);
  void erase(Slots items, int slot);
  // The item of slot `from` goes to `to`.
  void move(Slots items, int from, int to);
  // The entries of the slots [first, first + count) alone.
  void assign(Slots items, int first, int count);

 private:
  struct Bucket {
    quint32 slotPlusOne = 0;  // 0: empty
    quint32 hash = 0;
  };

  static quint32 hashOf(const QString& key);
  size_t home(quint32 hash) const { return hash & (_buckets.size() - 1); }
  size_t next(size_t bucket) const { return (bucket + 1) & (_buckets.size() - 1); }
  // The bucket of the entry for `slot`, whose item is in place.
  size_t bucketOf(Slots items, int slot) const;
  void place(Bucket bucket);
  // The buckets `count` entries need within the table's load limit.
  static size_t bucketsFor(size_t count);

  std::vector<Bucket> _buckets;
  size_t _count = 0;
};

}  // namespace lumra::conversation
