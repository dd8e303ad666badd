#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

// Choice of a photoSize from a TDLib photo's "sizes". Sizes come from the sender's message,
// so an empty list is answered with nothing rather than trusted to be filled.
struct SmallestPhotoSize {
  // The narrowest; the earliest among equal widths.
  static std::optional<nlohmann::json> smallest(const nlohmann::json& sizes);
  // The widest; the earliest among equal widths.
  static std::optional<nlohmann::json> largest(const nlohmann::json& sizes);
  // The first taller than 300, else `largest`.
  static std::optional<nlohmann::json> getFirstLargerThanHeight(const nlohmann::json& sizes);
};

}  // namespace lumra::telegram
