/*
 * Picks one entry of a photo's size list and returns it as a copy; both width searches share a
 * single linear scan and differ only in the comparison they pass.
 */
#include "telegram/engine/media/photo_sizes.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

using nlohmann::json;

namespace {
// The first size that `better` prefers to every earlier one.
template <typename Better>
std::optional<json> pick(const json& sizes, Better better) {
  if (!sizes.is_array() || sizes.empty()) return std::nullopt;
  const json* chosen = &sizes.front();
  for (const json& size : sizes) {
    // Each comparison passed in is strict, so with widths 90, 320, 320 `largest` keeps the first
    // 320.
    if (better(td::int64Field(size, "width"), td::int64Field(*chosen, "width"))) chosen = &size;
  }
  return *chosen;
}
}  // namespace

std::optional<json> SmallestPhotoSize::smallest(const json& sizes) {
  return pick(sizes, [](std::int64_t a, std::int64_t b) { return a < b; });
}

std::optional<json> SmallestPhotoSize::largest(const json& sizes) {
  return pick(sizes, [](std::int64_t a, std::int64_t b) { return a > b; });
}

std::optional<json> SmallestPhotoSize::getFirstLargerThanHeight(const json& sizes) {
  if (sizes.is_array()) {
    // List order decides, not closeness to 300: heights 90, 800, 320 give 800.
    for (const json& size : sizes) {
      if (td::int64Field(size, "height") > 300) return size;
    }
  }
  return largest(sizes);
}

}  // namespace lumra::telegram
