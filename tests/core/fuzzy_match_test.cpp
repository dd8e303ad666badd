/*
 * Runs the fuzzy scorers over a table of text pairs and compares each result with an exact score
 * between 0 and 100; a failing row prints its name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/utils/fuzzy_match.h"

namespace lumra::core::fuzzy {
namespace {

struct Case {
  const char* name;
  std::function<int(const QString&, const QString&)> score;
  QString a;
  QString b;
  int expected;
};

TEST(FuzzyMatch, ScoresTextsByEachRatio) {
  // The scores fit twice the shared letters over the total length: "abcd" and "abce" share 3, so 6
  // of 8 gives 75. For the partial ratio the best piece counts: "abc" against "abd" shares 2, so 4
  // of 6 rounds to 67.
  const Case cases[] = {
      {"same text", ratio, "abc", "abc", 100},
      {"nothing shared", ratio, "abc", "xyz", 0},
      {"one letter changed", ratio, "abcd", "abce", 75},
      {"word order counts for the plain ratio", ratio, "york new", "new york", 50},
      {"piece of a longer text", partialRatio, "abc", "xxabcxx", 100},
      {"piece compared either way", partialRatio, "xxabcxx", "abd", 67},
      {"word order ignored", tokenSortRatio, "new york mets", "mets new york", 100},
      {"extra words ignored", tokenSetRatio, "mets", "new york mets", 100},
      {"no shared word", tokenSetRatio, "abc", "xyz", 0},
      {"case and punctuation ignored", weightedRatio, "Alice!", "alice", 100},
      {"short query against a long title", weightedRatio, "al", "alice smith", 90},
      {"reordered words slightly discounted", weightedRatio, "smith alice", "alice smith", 95},
      {"unrelated", weightedRatio, "bob", "alice", 0},
      {"nothing left to compare", weightedRatio, "!!", "alice", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.score(c.a, c.b), c.expected) << c.name;
}

}  // namespace
}  // namespace lumra::core::fuzzy
