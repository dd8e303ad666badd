/*
 * Keeps the simulated app's state as one JSON file in the database's directory. Writing goes
 * through toJson and replaces the file as a whole, and reading goes through a parse that does not
 * throw and then fromJson. A file that is missing or is not a JSON object reads as the default
 * state, so a first use needs no setup. toJson and fromJson must name the same keys, since a key
 * only one of them knows is lost without an error.
 */
#include "testing/simulated_messages/simulated_messages_state.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <span>
#include <stdexcept>

namespace lumra::testing {

// A new failure needs an entry here: the library maps a value or name it does not find to the
// first pair, so it would turn into refuseLinks.
NLOHMANN_JSON_SERIALIZE_ENUM(SimulatedFailure,
                             {{SimulatedFailure::refuseLinks, "refuseLinks"},
                              {SimulatedFailure::unreadableActions, "unreadableActions"},
                              {SimulatedFailure::failingActions, "failingActions"},
                              {SimulatedFailure::noKeyEvents, "noKeyEvents"},
                              {SimulatedFailure::menuInTreeOnly, "menuInTreeOnly"},
                              {SimulatedFailure::staysBehind, "staysBehind"},
                              {SimulatedFailure::savesNothing, "savesNothing"},
                              {SimulatedFailure::noNewIMessageChats, "noNewIMessageChats"},
                              {SimulatedFailure::noMessageInput, "noMessageInput"}})

namespace {

using nlohmann::json;

json text(const QString& value) {
  return value.toStdString();
}
// Null keeps none apart from an empty text, which readOptionalText relies on.
json optionalText(const std::optional<QString>& value) {
  return value ? text(*value) : json(nullptr);
}
QString readText(const json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
std::optional<QString> readOptionalText(const json& value) {
  if (!value.is_string()) return std::nullopt;
  return readText(value);
}

json toJson(const SimulatedMessagesState& s) {
  // Null means no new conversation, while an empty array means one without recipients, so the two
  // must not be merged.
  json compose = nullptr;
  if (s.compose) {
    compose = json::array();
    for (const auto& address : *s.compose) compose.push_back(text(address));
  }
  json calls = json::array();
  // Only the newest calls are written, which bounds the file. The minimum is needed because last
  // must not be asked for more elements than there are.
  const auto kept = std::min(s.calls.size(), SimulatedMessagesState::kKeptCalls);
  for (const auto& call : std::span(s.calls).last(kept))
    calls.push_back({{"at", call.atMs}, {"call", text(call.call)}, {"detail", text(call.detail)}});
  return {{"running", s.running},
          {"frontmost", s.frontmost},
          {"selectLatencyMs", s.selectLatencyMs},
          {"openChat", optionalText(s.openChat)},
          {"compose", compose},
          {"selectedGuid", optionalText(s.selectedGuid)},
          {"selectedFromMs", s.selectedFromMs},
          {"threadGuid", optionalText(s.threadGuid)},
          {"fieldText", text(s.fieldText)},
          {"fieldFocused", s.fieldFocused},
          {"menuOpen", s.menuOpen},
          {"failures", s.failures},
          {"calls", calls},
          {"extensions", s.extensions},
          {"deferredSave", s.deferredSave},
          {"held", s.held},
          {"savesHeldBack", s.savesHeldBack},
          {"storedForms", s.storedForms}};
}

// A missing key takes its default, so a file with fewer keys still loads. Texts of the wrong type
// read as empty or none, but a flag or number of the wrong type makes value throw.
SimulatedMessagesState fromJson(const json& j) {
  SimulatedMessagesState s;
  s.running = j.value("running", s.running);
  s.frontmost = j.value("frontmost", s.frontmost);
  s.selectLatencyMs = j.value("selectLatencyMs", s.selectLatencyMs);
  s.openChat = readOptionalText(j.value("openChat", json()));
  if (const auto compose = j.value("compose", json()); compose.is_array()) {
    s.compose = QStringList();
    for (const auto& address : compose) *s.compose << readText(address);
  }
  s.selectedGuid = readOptionalText(j.value("selectedGuid", json()));
  s.selectedFromMs = j.value("selectedFromMs", qint64(0));
  s.threadGuid = readOptionalText(j.value("threadGuid", json()));
  s.fieldText = readText(j.value("fieldText", json()));
  s.fieldFocused = j.value("fieldFocused", false);
  s.menuOpen = j.value("menuOpen", false);
  s.failures = j.value("failures", std::vector<SimulatedFailure>());
  for (const auto& call : j.value("calls", json::array()))
    s.calls.push_back({call.value("at", qint64(0)), readText(call.value("call", json())),
                       readText(call.value("detail", json()))});
  s.extensions = j.value("extensions", json::object());
  s.deferredSave = j.value("deferredSave", false);
  s.held = j.value("held", json::array());
  s.savesHeldBack = j.value("savesHeldBack", 0);
  s.storedForms = j.value("storedForms", std::map<std::string, std::string>());
  return s;
}

}  // namespace

bool SimulatedMessagesState::fails(SimulatedFailure failure) const {
  return std::find(failures.begin(), failures.end(), failure) != failures.end();
}

SimulatedMessagesStateFile::Lock::Lock(const QString& path)
    : _file(path + QStringLiteral(".lock")) {
  // Throws rather than going on without the lock, which would let two processes change the state
  // at once.
  if (!_file.lock()) throw std::runtime_error("Cannot lock " + path.toStdString());
}

// For "/tmp/t/chat.db" this is "/tmp/t/simulated_messages.json". The database's own name plays no
// part, so two databases in one directory share a state.
QString SimulatedMessagesStateFile::besideDatabase(const QString& chatDb) {
  return QFileInfo(chatDb).absolutePath() + QStringLiteral("/simulated_messages.json");
}

// A write replaces the file whole, so a read needs no lock. Taking it would let a test polling
// the state keep the other process's writes out: a lock file's waiter backs off for seconds.
SimulatedMessagesState SimulatedMessagesStateFile::read() const {
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
  // so ends in the default state.
  const auto parsed = json::parse(file.readAll().toStdString(), nullptr, false);
  return parsed.is_object() ? fromJson(parsed) : SimulatedMessagesState{};
}

void SimulatedMessagesStateFile::store(const SimulatedMessagesState& state) const {
  QSaveFile file(_path);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error("Cannot write " + _path.toStdString());
  // The result is not checked here because QSaveFile remembers a failed write and makes commit
  // fail. The earlier file then stays as it was, and the caller gets the exception.
  file.write(QByteArray::fromStdString(toJson(state).dump()));
  if (!file.commit()) throw std::runtime_error("Cannot write " + _path.toStdString());
}

}  // namespace lumra::testing
