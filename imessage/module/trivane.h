#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/async_lock.h"
#include "core/completer.h"
#include "core/observable.h"
#include "imessage/db_queries/db_worker.h"
#include "imessage/localdb/local_chats_ds.h"
#include "imessage/localdb/local_imessage_db_client.h"
#include "imessage/localdb/temporary_messages_ds.h"
#include "imessage/models/chat_model.h"
#include "imessage/models/handle_model.h"
#include "imessage/models/message_model.h"
#include "imessage/models/query_params.h"
#include "imessage/models/temporary_message_model.h"
#include "imessage/platform_interfaces/trivane_platform.h"
#include "platform/process/process_runner.h"
#include "platform/window/window_focus.h"

namespace lumra::imessage {

// A page of a chat's handles.
struct SearchHandlesParams {
  QString chatGuid{};
  std::int64_t limit = 0;
  std::int64_t offset = 0;

  bool operator==(const SearchHandlesParams&) const = default;
};

// What Trivane works with: its own database file, the plug-in, the process runner that starts
// `osascript`, and the app window it brings back to the front.
struct TrivaneServices {
  QString localDbPath;
  std::unique_ptr<TrivanePlatform> plugin;
  platform::ProcessRunner& processes;
  platform::WindowFocus& windowFocus;
};

// The iMessage module's one gateway: `chat.db` read-only at the granted folder, its own
// "imessage_local.db", the Messages app through AppleScript and the plug-in. `init` opens the
// databases once; until then every read fails, except `getTemporaryMessages`, which waits.
// Texts are sent one at a time. GUI thread; the queries run in the databases' workers.
class Trivane {
 public:
  // Between the end of one send and the start of the next.
  static constexpr std::chrono::milliseconds kPauseAfterSend{500};

  // Opens nothing yet.
  explicit Trivane(TrivaneServices services);
  Trivane(const Trivane&) = delete;
  Trivane& operator=(const Trivane&) = delete;
  ~Trivane();

  // Opens both databases, starts Messages without windows and brings the app back to the
  // front. Fails with "Failed to get Messages database path: " and the cause when there is no
  // granted "chat.db" (nothing is opened then), and when the databases are already open.
  QCoro::Task<> init();

  // Called synchronously, in order, after every change of `chat.db`.
  core::ChangeNotifier changeListeners;

  // Chats completed with their done time and unread count, in the query's order.
  QCoro::Task<GetDataResult<ChatModel>> getChats(ChatsSearchParams params);
  QCoro::Task<GetDataResult<MessageModel>> getMessages(GetMessagesParams params);
  // The chat's pending and failed sends with the messages they answer.
  QCoro::Task<std::vector<TemporaryMessageModel>> getTemporaryMessages(QString chatGuid);
  QCoro::Task<> addTemporaryMessage(TemporaryMessageModel message);
  // Marks the send failed.
  QCoro::Task<> changeTemporaryMessageStatus(core::TemporaryObjectId id);
  QCoro::Task<> deleteTemporaryMessage(core::TemporaryObjectId id);
  // The chat counts as dealt with up to now.
  QCoro::Task<> markDone(QString chatGuid);
  QCoro::Task<GetDataResult<HandleModel>> getParticipants(SearchHandlesParams params);
  QCoro::Task<std::optional<HandleModel>> getHandleById(QString address);
  QCoro::Task<std::optional<QString>> getChatGuidWithExactHandleIds(QStringList addresses);
  QCoro::Task<std::optional<std::int64_t>> getChatRowIdByGuid(QString chatGuid);

  // The folder grant, asked of the plug-in; never fail, answering false instead.
  QCoro::Task<bool> requestMessagesDbPathAccess();
  QCoro::Task<bool> hasMessagesDbPathAccess();
  // Whether the app may drive Messages: the start script ran with status 0.
  QCoro::Task<bool> hasAccessibilityPermission();

  // Queues the text; completes once Messages took it, or fails with the text to show.
  QCoro::Task<> sendMessage(QString chatGuid, QString text);

 private:
  DbWorker& imessageDb() const;
  LocalChatsDS& localChatsDS() const;
  TemporaryMessagesDS& temporaryMessagesDS() const;
  QCoro::Task<ChatModel> complete(ChatModel chat);
  QCoro::Task<QDateTime> doneTime(ChatModel chat);
  QCoro::Task<TemporaryMessageModel> withReplyMessage(TemporaryMessageModel message);
  QCoro::Task<> queuedSend(QString chatGuid, QString text, core::Completer<> outcome);
  QCoro::Task<> runStartScript();

  const QString _localDbPath;
  const std::unique_ptr<TrivanePlatform> _plugin;
  platform::ProcessRunner& _processes;
  platform::WindowFocus& _windowFocus;
  // Each set once, by `init`.
  std::unique_ptr<DbWorker> _imessageDb;
  std::unique_ptr<LocalImessageDbClient> _localDbClient;
  std::unique_ptr<LocalChatsDS> _localChatsDS;
  std::unique_ptr<TemporaryMessagesDS> _temporaryMessagesDS;
  core::Subscription _changes;
  core::AsyncLock _sendQueue;
  core::Completer<> _initialized;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
