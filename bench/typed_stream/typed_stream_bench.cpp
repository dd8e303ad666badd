// Decoding archived message bodies: a chat page decodes up to 30 of them on the GUI thread.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "imessage/models/attributed_body_decoder.h"
#include "imessage/typed_stream/unarchiver.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

// The heap a benchmark's code took, the most it held and how many blocks, while that benchmark
// counts: counting would slow the others. Every allocation goes through the global operator new.
namespace heap {
bool counting = false;
std::ptrdiff_t held = 0;
std::ptrdiff_t peak = 0;
std::int64_t blocks = 0;

void startCounting() {
  held = peak = blocks = 0;
  counting = true;
}
}  // namespace heap

void* operator new(std::size_t size) {
  void* block = std::malloc(std::max<std::size_t>(size, 1));
  if (!block) throw std::bad_alloc();
  if (heap::counting) {
    ++heap::blocks;
    heap::held += static_cast<std::ptrdiff_t>(malloc_usable_size(block));
    heap::peak = std::max(heap::peak, heap::held);
  }
  return block;
}
void operator delete(void* block) noexcept {
  if (block && heap::counting) heap::held -= static_cast<std::ptrdiff_t>(malloc_usable_size(block));
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}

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
  // The heap blocks a body takes, counted in one pass outside the timed loop.
  heap::startCounting();
  for (const auto& body : bodies) {
    auto decoded = Unarchiver::open(body, BinaryDecoding::decodable).decodeAll();
    benchmark::DoNotOptimize(decoded);
  }
  heap::counting = false;
  state.counters["allocs_per_body"] =
      static_cast<double>(heap::blocks) / static_cast<double>(bodies.size());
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

// About 40 KB: one encoding of 10,000 values of no bytes, and every group after the first
// referring to it again with a byte.
std::string encodingReferredToOverAndOver() {
  const std::string encoding(10000, '!');
  lumra::testing::TypedStreamBuilder body;
  while (body.bytes().size() < 40 * 1024) body.group(encoding);
  return body.bytes();
}

void BM_DecodeRealBodies(benchmark::State& state) {
  decode(state, realBodies());
}
// One real body by its position in the list, to see where the time of the set goes.
void BM_DecodeRealBody(benchmark::State& state) {
  decode(state, {realBodies()[static_cast<std::size_t>(state.range(0))]});
}
// What a chat page does with each body: the message's text, as the app reads it.
void BM_ReadRealBodyTexts(benchmark::State& state) {
  std::vector<QByteArray> bodies;
  for (const auto& body : realBodies()) bodies.emplace_back(body.data(), std::ssize(body));
  for (auto _ : state) {
    for (const auto& body : bodies) {
      auto text = lumra::imessage::AttributedBodyDecoder::convertAttributedBody(body);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bodies.size()));
}
void BM_DecodeSynthetic4KBody(benchmark::State& state) {
  decode(state, {syntheticBody()});
}

// A hostile body, refused: the time and the most heap its decoding held.
void BM_DecodeEncodingReferredToOverAndOver(benchmark::State& state) {
  const auto body = encodingReferredToOverAndOver();
  std::ptrdiff_t peak = 0;
  for (auto _ : state) {
    heap::startCounting();
    auto decoded = Unarchiver::open(body, BinaryDecoding::decodable).decodeAll();
    benchmark::DoNotOptimize(decoded);
    heap::counting = false;
    peak = std::max(peak, heap::peak);
  }
  state.counters["body_kb"] = static_cast<double>(body.size()) / 1024;
  state.counters["heap_peak_mb"] = static_cast<double>(peak) / (1024 * 1024);
}

BENCHMARK(BM_DecodeRealBodies);
BENCHMARK(BM_DecodeRealBody)->DenseRange(0, 6);
BENCHMARK(BM_ReadRealBodyTexts);
BENCHMARK(BM_DecodeSynthetic4KBody);
BENCHMARK(BM_DecodeEncodingReferredToOverAndOver)->Unit(benchmark::kMillisecond);

}  // namespace
