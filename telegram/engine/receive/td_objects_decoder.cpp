#include "telegram/engine/receive/td_objects_decoder.h"

#include <chrono>
#include <iterator>

#include "telegram/engine/runtime/thread_name.h"

namespace lumra::telegram {

namespace {
using namespace std::chrono_literals;

// Below this a burst decodes faster on one thread than waking the helpers takes.
constexpr std::size_t kSplitFrom = 8;
// A helper destroys what came back at least this often, also without work.
constexpr auto kReturnsInterval = 100ms;

void decodeInto(std::span<const std::string> texts,
                const DecodedObjectReturns<nlohmann::json>& returns, TdObjects& out) {
  for (const auto& text : texts) {
    auto object = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (object.is_object()) out.push_back(returns.share(std::move(object)));
  }
}
}  // namespace

TdObjectsDecoder::TdObjectsDecoder() {
  for (auto& helper : _helpers) {
    helper.thread = std::jthread([this, &helper](std::stop_token stop) { helperMain(helper, stop); });
  }
}

TdObjectsDecoder::~TdObjectsDecoder() {
  // Joined here, while the lock and the condition they wait on still exist.
  for (auto& helper : _helpers) helper.thread.request_stop();
  for (auto& helper : _helpers) helper.thread.join();
}

TdObjects TdObjectsDecoder::decode(std::span<const std::string> texts) {
  TdObjects objects;
  if (texts.size() < kSplitFrom) {
    decodeInto(texts, _returns, objects);
    return objects;
  }
  // This thread takes the first part, helper i the part after it.
  const std::size_t parts = kHelpers + 1;
  auto boundary = [&](std::size_t part) { return texts.size() * part / parts; };
  {
    std::lock_guard lock(_mutex);
    for (std::size_t i = 0; i < kHelpers; ++i) {
      _helpers[i].texts = texts.subspan(boundary(i + 1), boundary(i + 2) - boundary(i + 1));
    }
  }
  _changed.notify_all();
  decodeInto(texts.first(boundary(1)), _returns, objects);
  std::unique_lock lock(_mutex);
  for (auto& helper : _helpers) {
    _changed.wait(lock, [&helper] { return helper.done; });
    helper.done = false;
    objects.insert(objects.end(), std::make_move_iterator(helper.objects.begin()),
                   std::make_move_iterator(helper.objects.end()));
    helper.objects.clear();
  }
  return objects;
}

void TdObjectsDecoder::destroyReturned() {
  _returns.destroyReturned();
}

void TdObjectsDecoder::helperMain(Helper& helper, std::stop_token stop) {
  setCurrentThreadName("TdlibRxWorkerDecoder");
  DecodedObjectReturns<nlohmann::json> returns;
  std::unique_lock lock(_mutex);
  for (;;) {
    _changed.wait_for(lock, stop, kReturnsInterval, [&helper] { return helper.texts.has_value(); });
    if (stop.stop_requested()) return;
    const auto texts = std::exchange(helper.texts, std::nullopt);
    lock.unlock();
    returns.destroyReturned();
    if (texts) decodeInto(*texts, returns, helper.objects);
    lock.lock();
    if (texts) {
      helper.done = true;
      _changed.notify_all();
    }
  }
}

}  // namespace lumra::telegram
