// Decoding archived message bodies: a chat page decodes up to 30 of them on the GUI thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/typed_stream/heap_count.h"
#include "imessage/models/attributed_body_decoder.h"
#include "imessage/typed_stream/unarchiver.h"
#include "testing/typedstream_builder/hostile_bodies.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

namespace {

namespace heap = lumra::testing::heap;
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
  state.counters["allocs_per_body"] =
      static_cast<double>(heap::stopCounting().blocks) / static_cast<double>(bodies.size());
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
  std::int64_t peak = 0;
  for (auto _ : state) {
    heap::startCounting();
    auto decoded = Unarchiver::open(body, BinaryDecoding::decodable).decodeAll();
    benchmark::DoNotOptimize(decoded);
    peak = std::max(peak, heap::stopCounting().peak);
  }
  state.counters["body_kb"] = static_cast<double>(body.size()) / 1024;
  state.counters["heap_peak_mb"] = static_cast<double>(peak) / (1024 * 1024);
}

// Hostile bodies of one large string referred to over and over, by their position in the list,
// read as the app reads a message's text: the time, the heap asked for and the most held.
void BM_ReadLargeStringReferredToOverAndOver(benchmark::State& state) {
  const auto body =
      lumra::testing::largeStringReferredToOverAndOver()[static_cast<std::size_t>(state.range(0))];
  const QByteArray bytes(body.bytes.data(), std::ssize(body.bytes));
  heap::Counts most;
  for (auto _ : state) {
    heap::startCounting();
    auto text = lumra::imessage::AttributedBodyDecoder::convertAttributedBody(bytes);
    benchmark::DoNotOptimize(text);
    const auto counts = heap::stopCounting();
    most.allocated = std::max(most.allocated, counts.allocated);
    most.peak = std::max(most.peak, counts.peak);
  }
  state.SetLabel(body.name);
  state.counters["body_kb"] = static_cast<double>(body.bytes.size()) / 1024;
  state.counters["heap_allocated_mb"] = static_cast<double>(most.allocated) / (1024 * 1024);
  state.counters["heap_peak_mb"] = static_cast<double>(most.peak) / (1024 * 1024);
}

BENCHMARK(BM_DecodeRealBodies);
BENCHMARK(BM_DecodeRealBody)->DenseRange(0, 6);
BENCHMARK(BM_ReadRealBodyTexts);
BENCHMARK(BM_DecodeSynthetic4KBody);
BENCHMARK(BM_DecodeEncodingReferredToOverAndOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeStringReferredToOverAndOver)
    ->DenseRange(0, static_cast<int>(lumra::testing::largeStringReferredToOverAndOver().size()) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
