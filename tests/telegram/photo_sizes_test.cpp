/*
 * Checks how one entry is picked from a list of photo sizes: by width for the smallest and the
 * largest, by height for the first one above a threshold. The lists come from sizes(), which
 * numbers the entries from 1, and idOf() turns a choice back into that number, so an expected
 * value names a position in the list.
 */
#include "telegram/engine/media/photo_sizes.h"

#include <gtest/gtest.h>

namespace lumra::telegram {
namespace {

using nlohmann::json;

json sizes(std::initializer_list<std::pair<int, int>> widthsAndHeights) {
  json list = json::array();
  int id = 1;
  for (const auto& [width, height] : widthsAndHeights)
    list.push_back({{"@type", "photoSize"}, {"type", "x"}, {"photo", {{"id", id++}}},
                    {"width", width}, {"height", height}});
  return list;
}

// 0 stands for no choice and cannot be confused with an entry, because the ids start at 1.
int idOf(const std::optional<json>& size) {
  return size ? (*size)["photo"]["id"].get<int>() : 0;
}

TEST(PhotoSizesTest, ChoosesByWidthWithTheEarliestOnTies) {
  // The width 800 stands at positions 3 and 5 and the earlier one has to win; 90 occurs once, at
  // position 2.
  const json mixed = sizes({{320, 1}, {90, 1}, {800, 1}, {320, 1}, {800, 1}});
  EXPECT_EQ(idOf(SmallestPhotoSize::smallest(mixed)), 2);
  EXPECT_EQ(idOf(SmallestPhotoSize::largest(mixed)), 3);
  const json twins = sizes({{320, 1}, {320, 1}});
  EXPECT_EQ(idOf(SmallestPhotoSize::smallest(twins)), 1);
  EXPECT_EQ(idOf(SmallestPhotoSize::largest(twins)), 1);
}

// The limit is strict: 300 does not qualify and 301 does, so entry 3 wins although it is the
// narrowest and a taller one follows. In the second list nothing exceeds 300, so the width decides
// and 30 wins at position 2.
TEST(PhotoSizesTest, FirstTallerThan300ElseTheWidest) {
  EXPECT_EQ(idOf(SmallestPhotoSize::getFirstLargerThanHeight(sizes({{10, 90}, {20, 300}, {5, 301}, {9, 400}}))), 3);
  EXPECT_EQ(idOf(SmallestPhotoSize::getFirstLargerThanHeight(sizes({{10, 90}, {30, 300}, {20, 200}}))), 2);
}

TEST(PhotoSizesTest, AnEmptyOrMissingListChoosesNothing) {
  // json() is a null value rather than an empty array, which is how a missing field looks.
  for (const json& list : {json::array(), json()}) {
    EXPECT_EQ(SmallestPhotoSize::smallest(list), std::nullopt);
    EXPECT_EQ(SmallestPhotoSize::largest(list), std::nullopt);
    EXPECT_EQ(SmallestPhotoSize::getFirstLargerThanHeight(list), std::nullopt);
  }
}

}  // namespace
}  // namespace lumra::telegram
