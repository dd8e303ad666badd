// Decoding archived message bodies: a chat page decodes up to 30 of them on the GUI thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "imessage/typed_stream/unarchiver.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

namespace {

using lumra::imessage::BinaryDecoding;
using lumra::imessage::Unarchiver;

// LUMRA_SHARED names the shared data folder when the checkout is not beside it.
std::string realDataDir() {
  const char* shared = std::getenv("LUMRA_SHARED");
  return shared ? std::string(shared) + "/realdata/typedstream" : LUMRA_REALDATA_DIR;
}

std::vector<std::string> realBodies() {
  std::vector<std::string> bodies;
  auto dir = realDataDir();
  for (const char* name : {"AttributedBodyTextOnly", "AttributedBodyTextOnly2", "WeirdText", "URL",
                           "MultiPart", "ExtraData", "Blank"}) {
    std::ifstream file(dir + "/" + name, std::ios::binary);
    bodies.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return bodies;
}

// About 4 KB: a long text in runs of 64 characters over four attribute dictionaries.
std::string syntheticBody() {
  std::string text;
  while (text.size() < 3800) text += "A longer message body, with words and punctuation. ";
  std::vector<lumra::testing::AttributeRun> runs;
  for (std::size_t covered = 0; covered < text.size(); covered += 64) {
    runs.push_back({static_cast<std::int64_t>(runs.size() % 4),
                    static_cast<std::int64_t>(std::min<std::size_t>(64, text.size() - covered))});
  }
  return lumra::testing::TypedStreamBuilder().attributedString(text, runs).bytes();
}

void decode(benchmark::State& state, const std::vector<std::string>& bodies) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& body : bodies) {
      auto decoded = Unarchiver::open(body, BinaryDecoding::decodable).decodeAll();
      benchmark::DoNotOptimize(decoded);
      bytes += body.size();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bodies.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_DecodeRealBodies(benchmark::State& state) {
  decode(state, realBodies());
}
// One real body by its position in the list, to see where the time of the set goes.
void BM_DecodeRealBody(benchmark::State& state) {
  decode(state, {realBodies()[static_cast<std::size_t>(state.range(0))]});
}
void BM_DecodeSynthetic4KBody(benchmark::State& state) {
  decode(state, {syntheticBody()});
}

BENCHMARK(BM_DecodeRealBodies);
BENCHMARK(BM_DecodeRealBody)->DenseRange(0, 6);
BENCHMARK(BM_DecodeSynthetic4KBody);

}  // namespace
