#include "conversation/message_list/message_list_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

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

TEST(MessageListLayoutTest, AgreesWithPlainSumsOverALongListOfMeasuredRows) {
  std::mt19937 random(7);
  MessageListLayout layout(68);
  std::vector<MessageListItem> items;
  for (int i = 0; i < 1'000; ++i) items.push_back({QString::number(i)});
  layout.setItems(items);
  std::vector<int> heights(items.size(), 68);
  for (int round = 0; round < 2'000; ++round) {
    const int index = int(random() % heights.size());
    heights[size_t(index)] = int(random() % 4 == 0 ? 0 : random() % 200);
    layout.setMeasuredHeight(index, 300, heights[size_t(index)]);
  }
  std::vector<qint64> bottoms{0};
  for (const int height : heights) bottoms.push_back(bottoms.back() + height);
  EXPECT_EQ(layout.contentHeight(), bottoms.back());
  for (size_t i = 0; i < heights.size(); ++i) ASSERT_EQ(layout.bottomOf(int(i)), bottoms[i]) << i;
  for (int round = 0; round < 2'000; ++round) {
    const qint64 from = qint64(random() % (bottoms.back() + 200)) - 100;
    const qint64 to = from + qint64(random() % 1'500);
    int first = int(heights.size()), last = -1;
    for (int i = int(heights.size()) - 1; i >= 0; --i)
      if (bottoms[size_t(i) + 1] > from && bottoms[size_t(i)] < to) first = i;
    for (int i = 0; i < int(heights.size()); ++i)
      if (bottoms[size_t(i) + 1] > from && bottoms[size_t(i)] < to) last = i;
    if (last < 0) {
      const auto [f, l] = layout.indexRange(from, to);
      ASSERT_GT(f, l) << from << ".." << to;
    } else {
      ASSERT_EQ(layout.indexRange(from, to), std::pair(first, last)) << from << ".." << to;
    }
  }
}

// Random changes of every kind, handed over whole or as splices, against a layout built afresh
// from a plain model of what the changes should leave: keys in order, and per key its revision,
// its height and the width it was measured at (kept while the revision stays).
TEST(MessageListLayoutTest, RandomChangesLeaveWhatAFreshLayoutOfTheSameItemsShows) {
  struct Model {
    MessageListItem item;
    int height;
    int width;  // 0: estimated
  };
  constexpr int kEstimate = 68;
  std::mt19937 random(11);
  const auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
  MessageListLayout layout(kEstimate);
  std::vector<Model> model;
  int made = 0;
  const auto fresh = [&](int count) {
    std::vector<Model> items;
    for (int i = 0; i < count; ++i) items.push_back({{QString::number(made++)}, kEstimate, 0});
    return items;
  };

  for (int round = 0; round < 3'000; ++round) {
    // The next sequence: the model with its middle [first, first + count) replaced.
    const size_t first = std::array{size_t(0), model.size(), below(model.size() + 1)}[random() % 3];
    const size_t count = random() % 4 == 0 ? below(model.size() - first + 1)
                                           : std::min(model.size() - first, below(3));
    std::vector<Model> inserted;
    switch (random() % 4) {
      case 0:  // new items: a new message, an older page
        inserted = fresh(int(random() % 4 == 0 ? below(60) : below(3)));
        break;
      case 1:  // the replaced items back, each edited or not, in reverse order
        for (size_t i = first + count; i-- > first;) {
          Model kept = model[i];
          if (random() % 2) kept = {{kept.item.key, kept.item.revision + 1}, kept.height, 0};
          inserted.push_back(kept);
        }
        break;
      case 2:  // some of them back among new ones
        for (size_t i = first; i < first + count; ++i) {
          if (random() % 2) inserted.push_back(model[i]);
          if (random() % 3 == 0) inserted.push_back(fresh(1).front());
        }
        break;
      default:  // removed
        break;
    }
    std::vector<MessageListItem> insertedItems;
    for (const Model& m : inserted) insertedItems.push_back(m.item);
    model.erase(model.begin() + std::ptrdiff_t(first),
                model.begin() + std::ptrdiff_t(first + count));
    model.insert(model.begin() + std::ptrdiff_t(first), inserted.begin(), inserted.end());
    if (random() % 2) {
      std::vector<MessageListItem> items;
      for (const Model& m : model) items.push_back(m.item);
      layout.setItems(std::move(items));
    } else {
      layout.splice(int(first), int(count), std::move(insertedItems));
    }
    // A few rows measured, now and then at another width.
    for (int i = 0; i < 3 && !model.empty(); ++i) {
      const int index = int(below(model.size()));
      const int width = random() % 8 == 0 ? 280 : 300;
      const int height = int(random() % 4 == 0 ? 0 : random() % 200);
      layout.setMeasuredHeight(index, width, height);
      model[size_t(index)].height = height;
      model[size_t(index)].width = width;
    }

    MessageListLayout expected(kEstimate);
    std::vector<MessageListItem> items;
    for (const Model& m : model) items.push_back(m.item);
    expected.setItems(items);
    for (size_t i = 0; i < model.size(); ++i)
      expected.setMeasuredHeight(int(i), model[i].width, model[i].height);
    ASSERT_EQ(layout.count(), expected.count()) << round;
    ASSERT_EQ(layout.contentHeight(), expected.contentHeight()) << round;
    for (int i = 0; i < expected.count(); ++i) {
      const QString& key = items[size_t(i)].key;
      ASSERT_EQ(layout.items()[size_t(i)], items[size_t(i)]) << round << " " << i;
      ASSERT_EQ(layout.indexOf(key), i) << round;
      ASSERT_EQ(layout.height(i), expected.height(i)) << round << " " << i;
      ASSERT_EQ(layout.isMeasured(i, model[size_t(i)].width), true) << round << " " << i;
      ASSERT_EQ(layout.isMeasured(i, 300), expected.isMeasured(i, 300)) << round << " " << i;
      ASSERT_EQ(layout.bottomOf(i), expected.bottomOf(i)) << round << " " << i;
    }
    ASSERT_EQ(layout.indexOf(QString::number(made)), -1);
    // A key removed earlier is gone from the index, whatever moved after it.
    for (int i = 0; i < 5; ++i) {
      const QString key = QString::number(below(size_t(made)));
      ASSERT_EQ(layout.indexOf(key), expected.indexOf(key)) << round << " " << key.toStdString();
    }
    for (int probe = 0; probe < 5; ++probe) {
      const qint64 from = qint64(below(size_t(expected.contentHeight() + 200))) - 100;
      const qint64 to = from + qint64(below(1'500));
      ASSERT_EQ(layout.indexRange(from, to), expected.indexRange(from, to)) << round;
    }
  }
}

}  // namespace
}  // namespace lumra::conversation
