/*
 * Plays a small set of AppleScript texts by comparing their trimmed lines with known statements,
 * with no real interpreter behind it. A run first takes the oldest injected failure, if one waits,
 * then goes either to the send path, which writes an outgoing message, or to the tell block path,
 * which changes the app's running and window state. Failures and recorded calls both live in the
 * simulated app's state and are changed through its state file's `update`.
 */
#include "testing/fake_osascript/fake_osascript.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include "core/utils/utils.h"
#include "testing/fake_osascript/apple_script_text.h"

namespace lumra::testing {

namespace {

using nlohmann::json;

// Also the key under which waiting failures are kept in the state's extensions.
constexpr char kCall[] = "osascript";
constexpr char kTell[] = "tell application \"Messages\"";
constexpr char kEndTell[] = "end tell";
// The guillemets are not ASCII, so this text has to go through `fromUtf8` to compare equal.
constexpr char kReadsFile[] = "set theMessage to read messageFile as «class utf8»";
constexpr char kFilePrefix[] = "set messageFile to POSIX file ";
constexpr char kTargetPrefix[] = "set targetChat to ";
constexpr char kMatchesExactly[] = "if id of aChat is targetChat then";
constexpr char kMatchesPart[] = "if id of aChat contains targetChat then";

void record(SimulatedMessagesState& s, const QString& detail) {
  s.calls.push_back({QDateTime::currentMSecsSinceEpoch(), QString::fromLatin1(kCall), detail});
}

// Creates the empty list on first use. The reference points into `s`, so use it only inside the
// update that supplied `s`.
json& failuresOf(SimulatedMessagesState& s) {
  auto& mine = s.extensions[kCall];
  if (!mine.contains("failures")) mine["failures"] = json::array();
  return mine["failures"];
}

// As osascript reports an error of the script: position, message and number.
platform::ProcessResult scriptError(const QString& message, int number) {
  return {1, {}, QStringLiteral("0:0: execution error: %1 (%2)\n").arg(message).arg(number)};
}

platform::ProcessResult notPlayed() {
  return scriptError(QStringLiteral("Messages got an error: This script is not played here."),
                     -1708);
}

// The statements of a tell block addressed to Messages that only starts, stops, shows or
// hides the app. Answers false for any other statement.
bool playAppStatements(SimulatedMessagesState& s, const QStringList& statements) {
  // One flag is enough because `if not running then` is the only condition played. With the app
  // already running, everything up to `end if` is passed over, even statements not known here;
  // with it stopped, the same lines are played and an unknown one ends the run.
  bool skipping = false;
  for (const auto& statement : statements) {
    if (statement == QLatin1String("if not running then")) {
      skipping = s.running;
    } else if (statement == QLatin1String("end if")) {
      skipping = false;
    } else if (skipping || statement.startsWith(QLatin1String("delay "))) {
    } else if (statement == QLatin1String("activate")) {
      s.running = true;
      s.frontmost = true;
    } else if (statement == QLatin1String("reopen")) {
      s.running = true;
    } else if (statement == QLatin1String("quit")) {
      s.running = false;
      s.frontmost = false;
    } else if (statement == QLatin1String("close every window")) {
      s.openChat.reset();
      s.compose.reset();
      s.selectedGuid.reset();
      s.threadGuid.reset();
      s.menuOpen = false;
    } else {
      return false;
    }
  }
  return true;
}

// The first iMessage chat whose id is (or, as the script asks, contains) the target.
std::optional<QString> findChat(SimulatedMessagesApp& app, const QString& target, bool exact) {
  // ROWID order settles which chat wins when a partial target fits several guids.
  auto chats = app.fixture().writer().query(
      "SELECT guid FROM chat WHERE service_name = 'iMessage' ORDER BY ROWID");
  while (chats.step()) {
    const auto guid = chats.get<QString>(0);
    if (exact ? guid == target : guid.contains(target)) return guid;
  }
  return std::nullopt;
}

// The buddy named `target` on `service`: its one-to-one chat, made when missing.
std::optional<QString> buddyChat(SimulatedMessagesApp& app, const QString& target,
                                 const QString& service) {
  auto handle = app.fixture().writer().query(
      "SELECT ROWID FROM handle WHERE id = ? AND service = ?", target, service);
  // Stops before `openConversation`, so that a chat is opened here only for a handle the database
  // already has on this service.
  if (!handle.step()) return std::nullopt;
  return app.openConversation(target, service);
}

// A one-to-one chat guid names its service and address, whom Messages reaches even when it
// never wrote to them, as long as it is a real phone number or e-mail address (and the app takes
// new iMessage conversations): the conversation is opened as the send goes out.
std::optional<QString> newConversation(SimulatedMessagesApp& app, const QString& target) {
  // A guid `SMS;-;X` gives service `SMS` and address `X`; one without `;-;` after the service, or
  // a bare address, does not match and opens nothing.
  static const QRegularExpression oneToOne(QStringLiteral("^(iMessage|SMS|RCS);-;(.+)$"));
  const auto match = oneToOne.match(target);
  if (!match.hasMatch()) return std::nullopt;
  const auto service = match.captured(1);
  const auto address = match.captured(2);
  if (!core::Utils::isPhoneNumber(address) && !core::Utils::isEmail(address)) return std::nullopt;
  // The injected refusal concerns iMessage alone: SMS and RCS conversations are still opened.
  if (service == QLatin1String("iMessage") &&
      app.state().fails(SimulatedFailure::noNewIMessageChats))
    return std::nullopt;
  return app.openConversation(address, service);
}

platform::ProcessResult playSend(SimulatedMessagesApp& app, const QStringList& statements) {
  const auto path = literalAfter(statements, QString::fromUtf8(kFilePrefix));
  const auto target = literalAfter(statements, QString::fromLatin1(kTargetPrefix));
  const bool exact = statements.contains(QLatin1String(kMatchesExactly));
  if (!path || !target || (!exact && !statements.contains(QLatin1String(kMatchesPart))))
    return notPlayed();
  // Recorded before the file is opened and the chat is looked up, so sends that fail there show up
  // in `runs` too.
  app.stateFile().update([&](SimulatedMessagesState& s) { record(s, "send " + *target); });
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return scriptError(QStringLiteral("File not found."), -43);
  const auto text = QString::fromUtf8(file.readAll());
  // From the most to the least specific: an existing iMessage chat, a known iMessage handle, a
  // known SMS handle, then a new conversation. The order matters because the later steps may open
  // a chat, which must not happen while an existing one fits.
  auto chat = findChat(app, *target, exact);
  if (!chat) chat = buddyChat(app, *target, QStringLiteral("iMessage"));
  if (!chat) chat = buddyChat(app, *target, QStringLiteral("SMS"));
  if (!chat) chat = newConversation(app, *target);
  if (!chat) return scriptError("Failed to send message to " + *target, -2700);
  app.writeOutgoing(*chat, text);
  return {};
}

// One run of a script that was not answered by an injected failure.
platform::ProcessResult playScript(SimulatedMessagesApp& app, const QStringList& statements) {
  // Tested ahead of the tell block's shape, since a send also has lines that `playAppStatements`
  // would refuse.
  if (statements.contains(QString::fromUtf8(kReadsFile))) return playSend(app, statements);
  if (statements.size() < 2 || statements.first() != QLatin1String(kTell) ||
      statements.last() != QLatin1String(kEndTell)) {
    return notPlayed();
  }
  const auto inner = statements.mid(1, statements.size() - 2);
  const bool played = app.stateFile().update([&](SimulatedMessagesState& s) {
    // Statements take effect one by one, so an unknown one may come after others have already
    // changed the state. For `quit` followed by an unknown line, the copy brings `running` back;
    // the call is recorded after the restore, which would otherwise wipe it.
    const auto before = s;
    if (!playAppStatements(s, inner)) {
      s = before;
      record(s, QStringLiteral("not played"));
      return false;
    }
    record(s, inner.join(QStringLiteral("; ")));
    return true;
  });
  if (!played) return notPlayed();
  // Showing or hiding its windows is when Messages writes what it holds.
  if (inner.contains(QLatin1String("reopen")) ||
      inner.contains(QLatin1String("close every window")))
    app.save();
  return {};
}

}  // namespace

void FakeOsascript::injectFailure(SimulatedMessagesApp& app, const Failure& failure) {
  app.stateFile().update([&](SimulatedMessagesState& s) {
    failuresOf(s).push_back({{"status", failure.status},
                             {"stderr", failure.standardError.toStdString()},
                             {"afterPlaying", failure.afterPlaying}});
  });
}

QStringList FakeOsascript::runs(const SimulatedMessagesApp& app) {
  QStringList runs;
  for (const auto& call : app.state().calls)
    if (call.call == QLatin1String(kCall)) runs << call.detail;
  return runs;
}

platform::ProcessResult FakeOsascript::play(SimulatedMessagesApp& app, const QString& script) {
  const auto statements = statementsOf(script);
  const auto injected = app.stateFile().update([&](SimulatedMessagesState& s) {
    auto& failures = failuresOf(s);
    if (failures.empty()) return std::optional<Failure>();
    // Copied out before the erase, which destroys the entry. Each failure thus answers one run.
    const Failure failure{failures.front().value("status", 1),
                          QString::fromStdString(failures.front().value("stderr", "")),
                          failures.front().value("afterPlaying", false)};
    failures.erase(failures.begin());
    record(
        s,
        QStringLiteral("injected %1: %2").arg(failure.status).arg(failure.standardError.trimmed()));
    return std::optional(failure);
  });
  if (injected && !injected->afterPlaying) return {injected->status, {}, injected->standardError};
  // A failure marked `afterPlaying` lets the script do its work and then replaces the result: a
  // send writes its message, yet the caller gets the injected status. `runs` then lists the
  // injected entry before the one for the send.
  const auto played = playScript(app, statements);
  if (injected) return {injected->status, {}, injected->standardError};
  return played;
}

}  // namespace lumra::testing
