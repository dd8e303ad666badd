#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace lumra::testing {

// Faults a test can inject into the simulated Messages app.
enum class SimulatedFailure {
  refuseLinks,         // the workspace takes no Messages link ("/usr/bin/open" still does)
  unreadableActions,   // the action names of messages cannot be read
  failingActions,      // performing an action on a message fails
  noKeyEvents,         // no key event can be made
  menuInTreeOnly,      // an open menu is not listed among the windows
  staysBehind,         // following a link does not bring the app to the front
  savesNothing,        // what the app holds never reaches chat.db, however often it saves
  noNewIMessageChats,  // no new one-to-one conversation can be started on iMessage
  noMessageInput,      // the conversation shows no message input
};

struct SimulatedCall {
  qint64 atMs = 0;  // wall-clock time, comparable across processes
  QString call{};   // "openUrl", "open", "performAction", "setAttributeValue", "key"
  QString detail{};
};

// Everything the simulated app remembers between calls; kept in a file beside chat.db so that
// every process driving the same database sees one app.
struct SimulatedMessagesState {
  // The file keeps the newest calls only: it lives across local runs and is read whole at
  // every Accessibility read. Enough for a test's look at what it just did.
  static constexpr std::size_t kKeptCalls = 1000;

  bool running = true;
  bool frontmost = true;
  int selectLatencyMs = 30;
  std::optional<QString> openChat{};      // the conversation shown
  std::optional<QStringList> compose{};   // the recipients of a new conversation being written
  std::optional<QString> selectedGuid{};  // selected once the clock reaches selectedFromMs
  qint64 selectedFromMs = 0;
  std::optional<QString> threadGuid{};  // the message whose thread the input replies in
  QString fieldText{};
  bool fieldFocused = false;
  bool menuOpen = false;
  std::vector<SimulatedFailure> failures{};
  std::vector<SimulatedCall> calls{};  // oldest first
  // While set, what the app writes is held (in `held`, oldest first) until it saves.
  bool deferredSave = false;
  nlohmann::json held = nlohmann::json::array();
  // This many saves still write nothing, as when Messages writes a new chat late.
  int savesHeldBack = 0;
  // The form Messages keeps for an address written another way ("07911123456" for a local
  // number it files as "+447911123456").
  std::map<std::string, std::string> storedForms{};
  // State of other drivers of the same app (the fake osascript), kept as they wrote it.
  nlohmann::json extensions = nlohmann::json::object();

  bool fails(SimulatedFailure failure) const;
};

// The state file: written under a lock file, each write replacing it whole.
class SimulatedMessagesStateFile {
 public:
  explicit SimulatedMessagesStateFile(QString path) : _path(std::move(path)) {}

  // The file beside `chatDb`.
  static QString besideDatabase(const QString& chatDb);

  SimulatedMessagesState read() const;
  // Reads, changes and writes the state as one step against every other process.
  template <typename Change>
  auto update(Change&& change) {
    Lock lock(_path);
    auto state = read();
    if constexpr (std::is_void_v<decltype(change(state))>) {
      change(state);
      store(state);
    } else {
      auto result = change(state);
      store(state);
      return result;
    }
  }

 private:
  class Lock {
   public:
    explicit Lock(const QString& path);
    ~Lock() { _file.unlock(); }

   private:
    QLockFile _file;
  };
  void store(const SimulatedMessagesState& state) const;

  QString _path;
};

}  // namespace lumra::testing
