#include "telegram/engine/receive/td_objects_decoder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;

// Batches too small to hand over and large enough to keep both decoders busy, posted in one
// go: each comes out whole, in the order posted, whichever thread decoded it.
TEST(TdObjectsDecoderTest, BatchesOfEverySizeKeepTheirOrderAndSkipWhatIsNoObject) {
  std::mutex mutex;
  std::vector<std::vector<int>> received;
  core::Port<TdObjects> port([&](TdObjects objects) {
    std::vector<int> numbers;
    for (const auto& object : objects) numbers.push_back(object->at("n"));
    std::lock_guard lock(mutex);
    received.push_back(numbers);
  });
  std::vector<std::vector<int>> expected;
  {
    TdObjectsDecoder decoder(port.sendPort());
    int n = 0;
    for (int size : {1, 7, 64, 8, 200, 9, 3, 64, 64, 64, 2, 5, 100}) {
      std::vector<std::string> texts;
      std::vector<int> numbers;
      for (int i = 0; i < size; ++i, ++n) {
        if (n % 5 == 3) {
          texts.push_back(n % 2 ? "[1, 2]" : "not json");
        } else {
          texts.push_back(json{{"@type", "updateOption"}, {"n", n}}.dump());
          numbers.push_back(n);
        }
      }
      decoder.post(std::move(texts));
      expected.push_back(numbers);
    }
    decoder.post({"not json"});
    testing::waitUntil([&] {
      std::lock_guard lock(mutex);
      return received.size() >= expected.size();
    });
    decoder.destroyReturned();
  }
  EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace lumra::telegram
