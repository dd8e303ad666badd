#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumra::testing {

using namespace std::chrono_literals;

// TDLib 1.8.52 as installed by scripts/setup. Run it only inside the private network namespace.
QString realTdjsonPath();
// The scripted stand-in built from testing/fake_tdjson.
QString fakeTdjsonPath();

// The stand-in's control functions (see testing/fake_tdjson/README.md).
struct FakeTdjson {
  static void play(const std::string& script);
  // Plays the scripts of testing/fake_tdjson/scripts named (without ".jsonl"), in order, after
  // `before`.
  static void playScripts(const std::vector<std::string>& names, const std::string& before = {});
  static nlohmann::json sent();
  static int pending();
  // Telegram logs the client's account out from its side.
  static void logOut(int clientId);
};

// Lowers the real library's own logging to errors only.
void quietRealTdlib();

// Threads of this process whose (15-character) name is `name`.
int threadsNamed(const std::string& name);
int pipelineReaders();

// Waits until no receive pipeline is registered and no reader runs, so that the next test
// starts a fresh one.
void waitForPipelineGone();

// Blocks the GUI thread, handling no events, until `done()` or the deadline: the GUI side is
// silent meanwhile. Returns whether `done()` became true.
bool blockUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

// Records the engine's log lines while it lives.
class EngineLogCapture {
 public:
  EngineLogCapture();
  ~EngineLogCapture();
  QStringList lines() const;
};

}  // namespace lumra::testing
