#pragma once

#include <any>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/ports/port.h"

namespace lumra::core {

// Process-wide rendezvous of send ports by name. Registering and removing a name are atomic, so
// two starters can never both believe they own a name.
class NamedPortRegistry {
 public:
  static NamedPortRegistry& global();

  // False when the name is already taken.
  template <typename T>
  bool registerPortWithName(const SendPort<T>& port, const std::string& name) {
    std::lock_guard lock(_mutex);
    return _ports.try_emplace(name, port).second;
  }

  template <typename T>
  std::optional<SendPort<T>> lookupPortByName(const std::string& name) const {
    std::lock_guard lock(_mutex);
    auto found = _ports.find(name);
    if (found == _ports.end()) return std::nullopt;
    if (const auto* port = std::any_cast<SendPort<T>>(&found->second)) return *port;
    return std::nullopt;
  }

  // Removes the name only while it still maps to `expected`: a stale owner cannot remove the
  // registration of whoever replaced it.
  template <typename T>
  bool removePortNameMapping(const std::string& name, const SendPort<T>& expected) {
    std::lock_guard lock(_mutex);
    auto found = _ports.find(name);
    if (found == _ports.end()) return false;
    const auto* port = std::any_cast<SendPort<T>>(&found->second);
    if (!port || !(*port == expected)) return false;
    _ports.erase(found);
    return true;
  }

 private:
  mutable std::mutex _mutex;
  std::unordered_map<std::string, std::any> _ports;
};

}  // namespace lumra::core
