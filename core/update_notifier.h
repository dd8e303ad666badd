#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "core/observable.h"
#include "core/utils/kept_hash.h"

namespace lumra::core {

// A keyed cache of observable values. A key's holder is created, without a value, on its
// first look-up and lives as long as the notifier (or longer, while shared), so a view may
// subscribe to a key before any data for it exists and stay subscribed across deletes and
// reloads. Holders never move.
template <typename K, typename V, typename Hash = KeptHash<K>>
class UpdateNotifier {
 public:
  using Holder = ValueNotifier<std::optional<V>>;

  UpdateNotifier() = default;
  UpdateNotifier(const UpdateNotifier&) = delete;
  UpdateNotifier& operator=(const UpdateNotifier&) = delete;

  Holder& operator[](const K& key) { return entryOf(key)->holder; }

  // The key's holder, kept alive by the pointer also after the notifier has gone.
  std::shared_ptr<Holder> share(const K& key) {
    auto entry = entryOf(key);
    return std::shared_ptr<Holder>(entry, &entry->holder);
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
      _entries[i]->holder.set(std::nullopt);
  }

  // The values present when iterated, in key insertion order; a live view, not a copy.
  auto values() const { return View<ValueOf>(&_entries); }

  // (key, value or none) for every holder, in key insertion order; a live view.
  auto entries() const { return View<EntryOf>(&_entries); }

 private:
  struct Entry {
    explicit Entry(const K& k) : key(k) {}
    K key;
    Holder holder;
  };
  using EntryPtr = std::shared_ptr<Entry>;

  const EntryPtr& entryOf(const K& key) {
    if (const auto it = _index.find(key); it != _index.end()) return it->second;
    const EntryPtr& entry = _entries.emplace_back(std::make_shared<Entry>(key));
    _index.emplace(key, entry);
    return entry;
  }

  struct ValueOf {
    static bool skips(const Entry& e) { return !e.holder.value().has_value(); }
    static const V& get(const Entry& e) { return *e.holder.value(); }
  };
  struct EntryOf {
    static bool skips(const Entry&) { return false; }
    static std::pair<const K&, const std::optional<V>&> get(const Entry& e) {
      return {e.key, e.holder.value()};
    }
  };

  // Walks the holders by index, so it sees the state of the moment and survives new keys.
  template <typename Projection>
  class View {
   public:
    class Iterator {
     public:
      using difference_type = std::ptrdiff_t;
      using value_type = std::remove_cvref_t<decltype(Projection::get(std::declval<Entry&>()))>;

      Iterator() = default;
      Iterator(const std::deque<EntryPtr>* entries, std::size_t index)
          : _entries(entries), _index(index) {
        skip();
      }
      decltype(auto) operator*() const { return Projection::get(*(*_entries)[_index]); }
      Iterator& operator++() {
        ++_index;
        skip();
        return *this;
      }
      Iterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
      }
      bool operator==(std::default_sentinel_t) const { return _index >= _entries->size(); }
      bool operator==(const Iterator& other) const { return _index == other._index; }

     private:
      void skip() {
        while (_index < _entries->size() && Projection::skips(*(*_entries)[_index])) ++_index;
      }
      const std::deque<EntryPtr>* _entries = nullptr;
      std::size_t _index = 0;
    };

    explicit View(const std::deque<EntryPtr>* entries) : _entries(entries) {}
    Iterator begin() const { return Iterator(_entries, 0); }
    std::default_sentinel_t end() const { return {}; }

   private:
    const std::deque<EntryPtr>* _entries;
  };

  std::deque<EntryPtr> _entries;
  std::unordered_map<K, EntryPtr, Hash> _index;
};

}  // namespace lumra::core
