#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <ranges>
#include <unordered_map>
#include <utility>

#include "core/observable.h"

namespace lumra::core {

// A keyed cache of observable values. A key's holder is created, without a value, on its
// first look-up and lives as long as the notifier, so a view may subscribe to a key before
// any data for it exists and stay subscribed across deletes and reloads. Holders never move.
template <typename K, typename V, typename Hash = std::hash<K>>
class UpdateNotifier {
 public:
  using Holder = ValueNotifier<std::optional<V>>;

  UpdateNotifier() = default;
  UpdateNotifier(const UpdateNotifier&) = delete;
  UpdateNotifier& operator=(const UpdateNotifier&) = delete;

  Holder& operator[](const K& key) {
    if (const auto it = _index.find(key); it != _index.end()) return *it->second;
    Entry& entry = _entries.emplace_back(key);
    _index.emplace(key, &entry.holder);
    return entry.holder;
  }

  const std::optional<V>& value(const K& key) { return (*this)[key].value(); }

  void addById(const K& key, V value) { (*this)[key].set(std::move(value)); }

  // `addById` for every (key, value) pair, in the range's order.
  template <typename Range>
  void addAllById(const Range& values) {
    for (const auto& [key, value] : values) addById(key, value);
  }

  void deleteById(const K& key) { (*this)[key].set(std::nullopt); }

  void deleteAll() {
    // By index: a listener may look up a new key meanwhile (its holder has no value anyway).
    for (std::size_t i = 0, count = _entries.size(); i < count; ++i)
      _entries[i].holder.set(std::nullopt);
  }

  // The values present now, in key insertion order; a live view, not a copy.
  auto values() const {
    return _entries |
           std::views::filter([](const Entry& e) { return e.holder.value().has_value(); }) |
           std::views::transform([](const Entry& e) -> const V& { return *e.holder.value(); });
  }

  // (key, value or none) for every holder, in key insertion order; a live view.
  auto entries() const {
    return _entries | std::views::transform([](const Entry& e) {
             return std::pair<const K&, const std::optional<V>&>(e.key, e.holder.value());
           });
  }

 private:
  struct Entry {
    explicit Entry(const K& k) : key(k) {}
    K key;
    Holder holder;
  };

  std::deque<Entry> _entries;
  std::unordered_map<K, Holder*, Hash> _index;
};

}  // namespace lumra::core
