#pragma once

#include <cstddef>
#include <functional>

namespace lumra::core {

// std::hash<T> for unordered containers that are to keep each key's hash beside it: libstdc++
// does so for a hasher that may throw, so a growing table re-keys its entries without reading
// their keys again, which for texts means a pointer hop and a hash per entry.
template <typename T>
struct KeptHash {
  // Not noexcept on purpose (see above).
  std::size_t operator()(const T& key) const { return std::hash<T>{}(key); }
};

}  // namespace lumra::core
