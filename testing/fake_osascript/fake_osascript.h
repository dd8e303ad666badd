#pragma once

#include <QString>
#include <QStringList>

#include "platform/process/process_runner.h"
#include "testing/simulated_messages/simulated_messages_app.h"

namespace lumra::testing {

// `osascript` for the simulated Messages app: plays the scripts that start, hide, show and
// restart Messages (showing or hiding its windows makes it save what it held), and the send that
// reads its text from a file, which opens a conversation when its target is a one-to-one chat
// guid no chat has yet; any other script fails as AppleScript reports an error. Each run is
// recorded among the app's calls as "osascript" with what it did ("send <target>", or the
// statements of the tell block joined by "; "); delays are not waited. Failures injected beforehand
// are answered by the next runs, in order, without playing their scripts (recorded as "injected
// <status>: <standard error>"), or after playing them, as when Messages did the work and then timed
// out.
class FakeOsascript {
 public:
  // Names the chat.db of the app to play on, for the program.
  static constexpr char kDatabaseVariable[] = "LUMRA_SIMULATED_MESSAGES_DB";

  struct Failure {
    int status = 1;
    QString standardError{};
    bool afterPlaying = false;
  };
  static void injectFailure(SimulatedMessagesApp& app, const Failure& failure);
  // What the runs did, oldest first.
  static QStringList runs(const SimulatedMessagesApp& app);

  // One run of `osascript -e script`.
  static platform::ProcessResult play(SimulatedMessagesApp& app, const QString& script);
};

}  // namespace lumra::testing
