/*
 * Checks on which thread shared objects are destroyed. An object let go elsewhere waits until the
 * sharing thread calls `destroyReturned` or ends the returns; after that end, an object dies where
 * its last pointer is dropped. Each tracked object writes its destroying thread into a common log.
 */
#include "telegram/engine/receive/decoded_object_returns.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace lumra::telegram {
namespace {

// Where each named object was destroyed.
struct Destructions {
  std::mutex mutex;
  std::map<std::string, std::thread::id> threadOf;
};

struct Tracked {
  Tracked(std::string name, Destructions* log) : name(std::move(name)), log(log) {}
  // The source gives up its log, so moved-from shells die unrecorded and only the final holder
  // writes the entry.
  Tracked(Tracked&& other) noexcept : name(std::move(other.name)), log(std::exchange(other.log, nullptr)) {}
  ~Tracked() {
    if (!log) return;
    std::lock_guard lock(log->mutex);
    log->threadOf[name] = std::this_thread::get_id();
  }
  std::string name;
  Destructions* log;
};

// Joining ensures that the release is over before the caller looks at the log.
void letGoOnAnotherThread(std::shared_ptr<const Tracked>& object) {
  std::thread([&object] { object.reset(); }).join();
}

TEST(DecodedObjectReturnsTest, ObjectsComeBackToTheSharingThreadUntilItsReturnsEnd) {
  // Declared first and so destroyed last: `kept` still writes to it when the test ends.
  Destructions log;
  const auto here = std::this_thread::get_id();
  std::thread::id elsewhere;
  auto returns = std::make_unique<DecodedObjectReturns<Tracked>>();
  auto first = returns->share(Tracked("first", &log));
  auto kept = returns->share(Tracked("kept", &log));
  auto waiting = returns->share(Tracked("waiting", &log));
  auto late = returns->share(Tracked("late", &log));

  letGoOnAnotherThread(first);
  EXPECT_FALSE(log.threadOf.contains("first"));
  returns->destroyReturned();
  EXPECT_EQ(log.threadOf.at("first"), here);
  EXPECT_FALSE(log.threadOf.contains("kept"));

  // What waits when the returns end goes with them; what is let go later goes where it is.
  letGoOnAnotherThread(waiting);
  returns.reset();
  EXPECT_EQ(log.threadOf.at("waiting"), here);
  std::thread([&] {
    elsewhere = std::this_thread::get_id();
    late.reset();
  }).join();
  EXPECT_EQ(log.threadOf.at("late"), elsewhere);
  EXPECT_EQ(kept->name, "kept");
}

}  // namespace
}  // namespace lumra::telegram
