#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/observable.h"

namespace lumra::telegram {

// The chat and the messages an update concerns.
struct UpdateKeys {
  std::optional<std::int64_t> chatId;
  std::span<const std::int64_t> messageIds;
};

// Where a listener is filed: with every update, with one chat's, or with those about one
// message of one chat. A message without a chat is checked on every update.
struct ListenerKey {
  std::optional<std::int64_t> chatId;
  std::optional<std::int64_t> messageId;
};

// A provider's listeners, filed by chat and message, so that an update reaches the listeners of
// its keys without asking the others. They are called as one list would call them: in the
// order they were attached, those present when the update was sent, none after its
// subscription ended. GUI thread only.
template <typename T>
class IndexedListeners {
 public:
  using Listener = std::function<void(const T&)>;
  // Decides what the key leaves open; empty accepts everything.
  using Accepts = std::function<bool(const T&)>;

  IndexedListeners() = default;
  IndexedListeners(const IndexedListeners&) = delete;
  IndexedListeners& operator=(const IndexedListeners&) = delete;

  core::Subscription listen(ListenerKey key, Accepts accepts, Listener listener) {
    if (_all.size() >= 2 * _liveAtSweep + kSweepSlack) sweep();
    auto slot = std::make_shared<Slot>();
    slot->order = _next++;
    slot->messageId = key.messageId;
    slot->accepts = std::move(accepts);
    slot->fn = std::move(listener);
    _all.push_back(slot);
    if (!key.chatId) {
      _unfiled.push_back(slot);
    } else if (!key.messageId) {
      _chats[*key.chatId].anyMessage.push_back(slot);
    } else {
      _chats[*key.chatId].byMessage[*key.messageId].push_back(slot);
    }
    return core::Subscription(slot);
  }

  bool empty() const {
    return std::none_of(_all.begin(), _all.end(), [](const auto& s) { return s->alive; });
  }

  // Marks the listeners attached so far: a delivery with this mark skips later ones.
  std::uint64_t mark() const { return _next; }

  void deliver(const T& item, UpdateKeys keys, std::uint64_t attachedBefore) {
    std::vector<std::shared_ptr<Slot>> due;
    int lists = 0;
    const auto take = [&](const Slots& filed, bool checkMessage) {
      const auto before = due.size();
      for (const auto& slot : filed) {
        if (slot->alive && slot->order < attachedBefore &&
            (!checkMessage || !slot->messageId || contains(keys.messageIds, *slot->messageId)))
          due.push_back(slot);
      }
      lists += due.size() > before;
    };
    take(_unfiled, true);
    if (keys.chatId) {
      if (const auto chat = _chats.find(*keys.chatId); chat != _chats.end()) {
        take(chat->second.anyMessage, false);
        for (std::size_t i = 0; i < keys.messageIds.size(); ++i) {
          const auto id = keys.messageIds[i];
          if (contains(keys.messageIds.first(i), id)) continue;
          if (const auto found = chat->second.byMessage.find(id);
              found != chat->second.byMessage.end())
            take(found->second, false);
        }
      }
    }
    if (lists > 1) {
      std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->order < b->order;
      });
    }
    // The list is fixed first: a listener may attach or cancel others while it runs.
    for (const auto& slot : due) {
      if (slot->alive && (!slot->accepts || slot->accepts(item))) slot->fn(item);
    }
  }

  void clear() {
    for (auto& slot : _all) slot->alive = false;
    _all.clear();
    _unfiled.clear();
    _chats.clear();
    _liveAtSweep = 0;
  }

 private:
  // Cancelled listeners are dropped in sweeps, each once the list has grown to twice what the
  // last one left: attaching stays cheap on average.
  static constexpr std::size_t kSweepSlack = 64;

  struct Slot : core::detail::SlotBase {
    std::uint64_t order = 0;
    std::optional<std::int64_t> messageId;
    Accepts accepts;
    Listener fn;
  };
  using Slots = std::vector<std::shared_ptr<Slot>>;
  struct Chat {
    Slots anyMessage;
    std::unordered_map<std::int64_t, Slots> byMessage;
  };

  static bool contains(std::span<const std::int64_t> ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // Drops the cancelled ones; whether none is left.
  static bool prune(Slots& filed) {
    std::erase_if(filed, [](const auto& s) { return !s->alive; });
    return filed.empty();
  }
  template <typename Map, typename Prune>
  static void pruneEntries(Map& map, Prune pruneEntry) {
    for (auto it = map.begin(); it != map.end();) it = pruneEntry(it->second) ? map.erase(it) : ++it;
  }

  void sweep() {
    prune(_all);
    prune(_unfiled);
    pruneEntries(_chats, [](Chat& chat) {
      pruneEntries(chat.byMessage, prune);
      return prune(chat.anyMessage) && chat.byMessage.empty();
    });
    _liveAtSweep = _all.size();
  }

  Slots _all;
  Slots _unfiled;
  std::unordered_map<std::int64_t, Chat> _chats;
  std::uint64_t _next = 0;
  std::size_t _liveAtSweep = 0;
};

}  // namespace lumra::telegram
