#include "telegram/engine/receive/td_objects_decoder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumra::telegram {
namespace {

using nlohmann::json;

// Bursts small enough for one thread and large enough to be split, one after the other on the
// same decoder: every object in order, whichever thread decoded it.
TEST(TdObjectsDecoderTest, BurstsOfEverySizeKeepTheirOrderAndSkipWhatIsNoObject) {
  TdObjectsDecoder decoder;
  for (int size : {0, 1, 7, 8, 9, 64, 200, 3}) {
    std::vector<std::string> texts;
    std::vector<int> expected;
    for (int i = 0; i < size; ++i) {
      if (i % 5 == 3) {
        texts.push_back(i % 2 ? "[1, 2]" : "not json");
      } else {
        texts.push_back(json{{"@type", "updateOption"}, {"n", i}}.dump());
        expected.push_back(i);
      }
    }
    std::vector<int> decoded;
    for (const auto& object : decoder.decode(texts)) decoded.push_back(object->at("n"));
    EXPECT_EQ(decoded, expected) << size << " texts";
    decoder.destroyReturned();
  }
}

}  // namespace
}  // namespace lumra::telegram
