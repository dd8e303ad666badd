#pragma once

#include <QString>

#include "platform/messages_app/accessibility.h"
#include "platform/messages_app/key_events.h"
#include "platform/messages_app/workspace.h"
#include "platform/process/process_runner.h"
#include "testing/messages_fixture/messages_fixture.h"
#include "testing/simulated_messages/element_tree.h"
#include "testing/simulated_messages/simulated_messages_state.h"

namespace lumra::testing {

// The Messages app behind the plug-in's platform interfaces, over a fixture chat.db. Message
// links select their message after a latency that runs by the clock; compose links open a new
// conversation with the body in the input; Return sends what the input holds, writing the
// outgoing row (in a thread, in the open chat, or in a chat it creates); tapback actions write
// their reaction rows. It also plays "/usr/bin/open" for its links. With a deferred save, what it
// writes stays out of chat.db until it saves, as the real app holds its changes until its
// windows are shown or hidden. Its state lives in a file beside chat.db, so other processes
// driving the same database share it. Not thread-safe.
class SimulatedMessagesApp final : public platform::Workspace,
                                   public platform::Accessibility,
                                   public platform::KeyEvents,
                                   public platform::ProcessRunner {
 public:
  static constexpr char kBundleId[] = "com.apple.MobileSMS";
  static constexpr qint64 kProcessId = 4242;
  // The tapback actions of a message, in the order Messages lists them: the six standard kinds,
  // then the custom emoji.
  static const QStringList& tapbackActions();

  explicit SimulatedMessagesApp(const QString& chatDb);

  MessagesFixture& fixture() { return _fixture; }
  SimulatedMessagesStateFile& stateFile() { return _state; }
  SimulatedMessagesState state() const { return _state.read(); }

  void setRunning(bool running);
  void setFrontmost(bool frontmost);
  void setSelectLatency(int milliseconds);
  void inject(SimulatedFailure failure);
  // Shows a conversation as if the user had opened it.
  void openChat(const QString& chatGuid);
  // The current element tree of the app.
  SimulatedElement tree();
  // Writes the user's own sent message into the chat, as Messages does once it has sent it.
  void writeOutgoing(const QString& chatGuid, const QString& text,
                     const std::optional<QString>& threadOriginator = std::nullopt);
  // The one-to-one chat with `address` on `service` ("<service>;-;<address>"), made when missing.
  QString openConversation(const QString& address, const QString& service);
  // While on, the rows the app writes are held until `save`.
  void setDeferredSave(bool deferred);
  // Writes the held rows into chat.db, oldest first.
  void save();
  // The chat's row id, 0 when there is none.
  std::int64_t chatRowId(const QString& chatGuid);

  // Workspace
  std::vector<platform::RunningApplication> runningApplications() override;
  std::optional<QString> frontmostApplication() override;
  bool openUrl(const QUrl& url) override;
  // Accessibility
  platform::AXElementRef applicationElement(qint64 processIdentifier) override;
  platform::AXAttributeRead copyAttributeValue(const platform::AXElementRef& element,
                                               const QString& attribute) override;
  platform::AXActionNames copyActionNames(const platform::AXElementRef& element) override;
  int performAction(const platform::AXElementRef& element, const QString& action) override;
  int setAttributeValue(const platform::AXElementRef& element, const QString& attribute,
                        const platform::AXValue& value) override;
  // Key events
  std::optional<platform::KeyboardEvent> createKeyboardEvent(quint16 keyCode,
                                                             bool keyDown) override;
  void post(const platform::KeyboardEvent& event) override;
  // "/usr/bin/open" with one link; any other program cannot be started.
  QCoro::Task<platform::ProcessResult> run(QString program, QStringList arguments) override;

 private:
  platform::ProcessResult runOpenCommand(const QString& program, const QStringList& arguments);
  void openLink(SimulatedMessagesState& state, const QString& link);
  void react(SimulatedMessagesState& state, const QString& guid, int kind);
  static QString quotedText(core::db::Connection& db, const QString& guid);
  void pressReturn(SimulatedMessagesState& state);
  QString chatForRecipients(SimulatedMessagesState& state, const QStringList& addresses);
  void writeOutgoing(SimulatedMessagesState& state, const QString& chatGuid, const QString& text,
                     const std::optional<QString>& threadOriginator);
  // A write (a chat or a message, as JSON) goes to chat.db at once, or is held.
  void store(SimulatedMessagesState& state, nlohmann::json write);
  void apply(const nlohmann::json& write);

  MessagesFixture _fixture;
  SimulatedMessagesStateFile _state;
};

}  // namespace lumra::testing
