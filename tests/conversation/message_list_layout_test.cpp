#include "conversation/message_list/message_list_layout.h"

#include <gtest/gtest.h>

namespace lumra::conversation {
namespace {

std::vector<MessageListItem> keys(std::initializer_list<const char*> names) {
  std::vector<MessageListItem> items;
  for (const char* name : names) items.push_back({QString::fromLatin1(name)});
  return items;
}

TEST(MessageListLayoutTest, FindsTheItemsOverlappingARange) {
  MessageListLayout layout(10);
  layout.setItems(keys({"a", "b", "c", "d"}));
  layout.setMeasuredHeight(1, 300, 30);  // b: 10..40 from the bottom
  struct Case {
    qint64 from, to;
    std::pair<int, int> expected;
  };
  for (const Case& c :
       {Case{0, 10, {0, 0}}, Case{0, 11, {0, 1}}, Case{10, 40, {1, 1}}, Case{39, 41, {1, 2}},
        Case{-100, 1000, {0, 3}}, Case{60, 100, {4, 3}}, Case{-50, 0, {0, -1}}}) {
    EXPECT_EQ(layout.indexRange(c.from, c.to), c.expected) << c.from << ".." << c.to;
  }
  EXPECT_EQ(layout.contentHeight(), 60);
  EXPECT_EQ(layout.topOf(2), 50);
}

TEST(MessageListLayoutTest, KeepsMeasuredHeightsByKeyUntilTheRevisionOrWidthChanges) {
  MessageListLayout layout(10);
  layout.setItems(keys({"a", "b"}));
  layout.setMeasuredHeight(0, 300, 25);
  layout.setMeasuredHeight(1, 300, 35);

  // An older item arrives above and a newer one below: both keep their heights.
  auto items = keys({"new", "a", "b", "old"});
  items[2].revision = 1;
  const auto changed = layout.setItems(items);
  EXPECT_EQ(changed, std::vector<QString>{"b"});
  EXPECT_TRUE(layout.isMeasured(1, 300));
  EXPECT_EQ(layout.height(1), 25);
  EXPECT_FALSE(layout.isMeasured(1, 280));
  // A changed item keeps its old height as the estimate, but must be measured again.
  EXPECT_FALSE(layout.isMeasured(2, 300));
  EXPECT_EQ(layout.height(2), 35);
  EXPECT_EQ(layout.height(3), 10);
  EXPECT_EQ(layout.indexOf("old"), 3);
  EXPECT_EQ(layout.indexOf("gone"), -1);
}

}  // namespace
}  // namespace lumra::conversation
