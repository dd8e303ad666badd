/*
 * Decodes batches of TDLib texts in parallel and still sends them on in the order they came. post
 * numbers each batch and either decodes it on the calling thread or queues it with the decoder
 * that has the fewest pending. Both ways end in postInTurn, which holds a batch back until `_turn`
 * reaches its number. Queues and counters are guarded by `_mutex`, while decoding itself runs
 * without it.
 */
#include "telegram/engine/receive/td_objects_decoder.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "telegram/engine/runtime/thread_name.h"

namespace lumra::telegram {

namespace {
using namespace std::chrono_literals;

// A decoder's fill: enough to keep it busy while the reader receives, no more read ahead.
constexpr std::size_t kDecoderFill = 2;
// Below this a batch with nothing in flight decodes on the reader sooner than a decoder wakes.
constexpr std::size_t kHandOverFrom = 8;
// A decoder destroys what came back at least this often, also without work.
constexpr auto kReturnsInterval = 100ms;

TdObjects decoded(const std::vector<std::string>& texts,
                  const DecodedObjectReturns<nlohmann::json>& returns) {
  TdObjects objects;
  objects.reserve(texts.size());
  for (const auto& text : texts) {
    // Malformed text gives a discarded value instead of an exception, and is_object is false for
    // that too.
    auto object = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (object.is_object()) objects.push_back(returns.share(std::move(object)));
  }
  return objects;
}
}  // namespace

TdObjectsDecoder::TdObjectsDecoder(core::SendPort<TdObjects> objects)
    : _objects(std::move(objects)) {
  for (auto& decoder : _decoders) {
    // `_decoders` is the last member declared, so everything the threads use is already built when
    // they start.
    decoder.thread = std::thread(&TdObjectsDecoder::decoderMain, this, std::ref(decoder));
  }
  std::unique_lock lock(_mutex);
  _changed.wait(lock, [this] { return _named == _decoders.size(); });
}

TdObjectsDecoder::~TdObjectsDecoder() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  // A decoder in the middle of a batch finishes decoding it, then postInTurn sees `_stopping` and
  // drops the result.
  _changed.notify_all();
  for (auto& decoder : _decoders) decoder.thread.join();
}

void TdObjectsDecoder::post(std::vector<std::string> texts) {
  std::unique_lock lock(_mutex);
  const std::uint64_t number = _numbered++;
  // `_turn == number` means that every earlier batch has been sent. Batch 5 with 3 texts is
  // decoded here if `_turn` is 5, but is queued if `_turn` is still 4 or if it has 8 texts.
  if (texts.size() < kHandOverFrom && _turn == number) {
    lock.unlock();
    auto objects = decoded(texts, _returns);
    lock.lock();
    postInTurn(number, std::move(objects), lock);
    return;
  }
  auto leastPending = [this] {
    return std::ranges::min_element(_decoders, {}, &Decoder::pending);
  };
  // With two batches pending on each of the two decoders, the caller waits here until one is sent.
  _changed.wait(lock, [&] { return _stopping || leastPending()->pending < kDecoderFill; });
  if (_stopping) return;
  auto decoder = leastPending();
  decoder->batches.push_back({number, std::move(texts)});
  ++decoder->pending;
  _changed.notify_all();
}

void TdObjectsDecoder::destroyReturned() {
  _returns.destroyReturned();
}

bool TdObjectsDecoder::postInTurn(std::uint64_t number, TdObjects objects,
                                  std::unique_lock<std::mutex>& lock) {
  // Waiting releases the lock, which lets the other thread send the earlier batch. Each decoder
  // takes its own batches in rising number, so the one whose turn it is never sits behind a later
  // one.
  _changed.wait(lock, [&] { return _stopping || _turn == number; });
  if (_stopping) return false;
  if (!objects.empty()) _objects.send(std::move(objects));
  // The turn passes on for an empty batch too, or all later ones would wait for it.
  ++_turn;
  _changed.notify_all();
  return true;
}

void TdObjectsDecoder::decoderMain(Decoder& decoder) {
  setCurrentThreadName("TdlibRxWorkerDecoder");
  DecodedObjectReturns<nlohmann::json> returns;
  std::unique_lock lock(_mutex);
  ++_named;
  _changed.notify_all();
  while (!_stopping) {
    // The timeout lets an idle decoder go on to destroy returned objects.
    _changed.wait_for(lock, kReturnsInterval,
                      [&] { return _stopping || !decoder.batches.empty(); });
    std::optional<Batch> batch;
    if (!_stopping && !decoder.batches.empty()) {
      batch = std::move(decoder.batches.front());
      decoder.batches.pop_front();
    }
    lock.unlock();
    returns.destroyReturned();
    auto objects = batch ? decoded(batch->texts, returns) : TdObjects{};
    lock.lock();
    // postInTurn has already notified, but the lock is still held, so a waiting post sees the
    // lowered count.
    if (batch && postInTurn(batch->number, std::move(objects), lock)) --decoder.pending;
  }
}

}  // namespace lumra::telegram
