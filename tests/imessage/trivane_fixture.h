#pragma once

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <memory>

#include "core/channel/channel_messenger.h"
#include "imessage/module/trivane.h"
#include "imessage/platform_interfaces/method_channel_trivane.h"
#include "imessage/utils/imessage_utils.h"
#include "platform/process/system_process_runner.h"
#include "plugin/trivane_plugin.h"
#include "support/test_support.h"
#include "testing/fake_osascript/fake_osascript.h"
#include "testing/manual_clock/manual_clock.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"
#include "testing/window_focus/counting_window_focus.h"

namespace lumra::imessage {

// The system's runner, counting the runs still going.
class TrackedProcessRunner final : public platform::ProcessRunner {
 public:
  QCoro::Task<platform::ProcessResult> run(QString program, QStringList arguments) override {
    ++_running;
    const auto done = qScopeGuard([this] { --_running; });
    auto running = _system.run(std::move(program), std::move(arguments));
    co_return co_await std::move(running);
  }
  int running() const { return _running; }

 private:
  platform::SystemProcessRunner _system;
  int _running = 0;
};

// Trivane over the plug-in on the simulated Messages app, with `osascript` being the fake one
// playing on that app. The folder panel grants the Messages folder unless told otherwise.
class TrivaneFixture : public ::testing::Test {
 protected:
  TrivaneFixture() {
    core::PluginRegistrar registrar{messenger, sim.platform};
    plugin::TrivanePlugin::registerWith(registrar);
    sim.panel.choice = sim.messagesFolder;
    qputenv(IMessageUtils::kOsascriptVariable, LUMRA_FAKE_OSASCRIPT);
    qputenv(testing::FakeOsascript::kDatabaseVariable, chatDb().toUtf8());
  }
  ~TrivaneFixture() override {
    // A save Trivane forced in the background may still run: it ends before the next test.
    lumra::testing::waitUntil([&] { return processes.running() == 0; });
    qunsetenv(IMessageUtils::kOsascriptVariable);
    qunsetenv(testing::FakeOsascript::kDatabaseVariable);
  }

  std::unique_ptr<Trivane> make() {
    return std::make_unique<Trivane>(
        TrivaneServices{.localDbPath = localDb(),
                        .plugin = std::make_unique<MethodChannelTrivane>(messenger),
                        .processes = processes,
                        .windowFocus = focus,
                        .clock = clock});
  }
  // A Trivane whose databases are open.
  std::unique_ptr<Trivane> started() {
    auto trivane = make();
    lumra::testing::await(trivane->init());
    return trivane;
  }

  // Moves the clock until what `trivane`'s actions left running has ended: no wait on the clock,
  // no script, and no look at chat.db between two periods of a confirmation, which waits on
  // neither. A look of our own is answered after one already asked.
  void settle(Trivane& trivane) {
    const auto idle = [&] { return clock.activeTimers() == 0 && processes.running() == 0; };
    do {
      lumra::testing::waitUntil([&] {
        if (clock.activeTimers() > 0) clock.advance(Trivane::kSavePause);
        return idle();
      });
      lumra::testing::await(trivane.getChatRowIdByGuid(QString()));
    } while (!idle());
  }

  QString chatDb() const { return sim.messagesFolder + "/chat.db"; }
  QString localDb() const { return dir.file("imessage_local.db"); }
  lumra::testing::MessagesFixture& messages() { return sim.app.fixture(); }
  QStringList runs() const { return testing::FakeOsascript::runs(sim.app); }
  void injectFailure(int status, const QString& standardError, bool afterPlaying = false) {
    testing::FakeOsascript::injectFailure(sim.app, {status, standardError, afterPlaying});
  }

  lumra::testing::TempDir dir;
  lumra::testing::SimulatedPluginPlatform sim{dir.path()};
  core::ChannelMessenger messenger;
  TrackedProcessRunner processes;
  lumra::testing::CountingWindowFocus focus;
  // Trivane's waits and pauses run on it.
  lumra::testing::ManualClock clock{std::chrono::system_clock::now()};
};

// What the fake records for the scripts that drive the app.
inline const QString kStartRun =
    "if not running then; activate; delay 0.5; end if; close every window";
inline const QString kRestartRun = "quit; delay 3; reopen";
// A forced save: Messages shown, then hidden again.
inline const QString kReopenRun = "reopen; activate";
inline const QString kCloseRun = "close every window";

}  // namespace lumra::imessage
