#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/async_lock.h"
#include "core/clock.h"
#include "core/completer.h"
#include "core/observable.h"
#include "imessage/db_queries/chats_queries.h"
#include "imessage/db_queries/db_worker.h"
#include "imessage/localdb/local_chats_ds.h"
#include "imessage/localdb/local_imessage_db_client.h"
#include "imessage/localdb/temporary_messages_ds.h"
#include "imessage/models/chat_model.h"
#include "imessage/models/handle_model.h"
#include "imessage/models/message_model.h"
#include "imessage/models/message_reaction.h"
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
// `osascript`, the app window it brings back to the front, and the clock its waits run on.
struct TrivaneServices {
  QString localDbPath;
  std::unique_ptr<TrivanePlatform> plugin;
  platform::ProcessRunner& processes;
  platform::WindowFocus& windowFocus;
  core::Clock& clock;
};

// The iMessage module's one gateway: `chat.db` read-only at the granted folder, its own
// "imessage_local.db", the Messages app through AppleScript and the plug-in. `init` opens the
// databases once; until then every read fails, except `getTemporaryMessages`, which waits.
// Texts are sent one at a time. GUI thread; the queries run in the databases' workers.
class Trivane {
 public:
  // Between the end of one send and the start of the next.
  static constexpr std::chrono::milliseconds kPauseAfterSend{500};
  // Messages writes what an action did only now and then; each period of a confirmation ends
  // with Messages shown and hidden again, which makes it save.
  static constexpr std::chrono::milliseconds kConfirmationPeriod{2000};
  static constexpr int kMessagePeriods = 3;
  // Between showing Messages and hiding it again when forcing a save.
  static constexpr std::chrono::milliseconds kSavePause{200};
  // Between a tapback and hiding Messages again.
  static constexpr std::chrono::milliseconds kPauseAfterReaction{200};
  // Between composing a group chat and hiding Messages again.
  static constexpr std::chrono::milliseconds kPauseAfterCompose{500};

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
  // Makes Messages save, then whether the chat holds the user's own message of `text` since
  // `since`, in the thread `threadGuid` when one is given: a send of unknown outcome that went.
  // False while the Messages database is not open.
  QCoro::Task<bool> findSentMessage(QString chatGuid, QString text,
                                    std::optional<QString> threadGuid, QDateTime since);

  // The actions below complete once the Messages database shows the user's own row of what they
  // did, and fail with core::TimeoutError "Timeout waiting for message" when it does not within
  // their periods; a failing plug-in call fails them at once.
  // Places or removes the tapback; a kind the plug-in cannot place fails before anything runs.
  QCoro::Task<> performReaction(QString messageGuid, MessageReactionType reaction);
  // Replies to `repliedGuid`, confirmed by a new message of the thread `threadGuid`. Once the
  // plug-in is done the reply may have gone out: no confirmation then fails with
  // UnconfirmedSendError.
  QCoro::Task<> addReply(QString repliedGuid, QString threadGuid, QString text);
  // Starts a chat with `text` as its first message and answers its guid: one recipient through
  // AppleScript on iMessage, then SMS, then RCS, moving on only while Messages does not start or
  // refuses the send (a one-to-one chat that never shows answers the guid tried); several
  // through the plug-in's compose, whose chat is the newest group of that many members holding
  // the text. A compose the plug-in refused fails with its error; one that `chat.db` does not
  // show fails with UnconfirmedSendError, and the next start for the same recipients and text
  // looks for it again before composing.
  QCoro::Task<QString> startChat(QStringList addresses, QString text, QStringList identifiers);

 private:
  struct Confirmation;
  using Check = std::function<QCoro::Task<bool>()>;
  DbWorker& imessageDb() const;
  LocalChatsDS& localChatsDS() const;
  TemporaryMessagesDS& temporaryMessagesDS() const;
  QCoro::Task<ChatModel> complete(ChatModel chat);
  QCoro::Task<QDateTime> doneTime(ChatModel chat);
  QCoro::Task<TemporaryMessageModel> withReplyMessage(TemporaryMessageModel message);
  QCoro::Task<> queuedSend(QString chatGuid, QString text, core::Completer<> outcome);
  // Runs a script that drives the app; Messages missing or the automation refused is no failure.
  QCoro::Task<> runAppScript(QString script);
  QDateTime now() const;

  // Runs `check` after every change of `chat.db` until it answers true, for `periods` periods;
  // answers the completion at once.
  core::Completer<> waitForMessage(Check check, int periods);
  static QCoro::Task<> runCheck(std::shared_ptr<Confirmation> confirmation);
  QCoro::Task<> runPeriods(std::shared_ptr<Confirmation> confirmation, int periods);
  // The outcome of `early`, or false once the clock moved on by `duration` or Trivane went.
  QCoro::Task<bool> waitOnClock(core::Completer<bool> early, std::chrono::milliseconds duration);
  QCoro::Task<bool> pause(std::chrono::milliseconds duration) { return waitOnClock({}, duration); }
  QCoro::Task<> forceImessageSave();
  // Hides Messages again and brings the app back to the front.
  QCoro::Task<> closeMessages();
  QCoro::Task<QString> createSingleChat(QString address, QString service, QString text);
  QCoro::Task<QString> createGroupChat(QStringList recipients, QString text);
  QCoro::Task<bool> hasReactionOnMessage(QDateTime start, int code, QString messageGuid);
  QCoro::Task<bool> hasReplyOnMessage(QString threadGuid, QDateTime start);
  // Whether `chat.db` holds a one-to-one chat with `address`; its guid goes to `found`.
  QCoro::Task<bool> findOneToOneChat(QString address,
                                     std::shared_ptr<std::optional<QString>> found);
  // Whether one of the newest chats is the group of `members` members holding the user's own
  // `text` since `since`; its guid goes to `found`.
  QCoro::Task<bool> findComposedGroup(qsizetype members, QString text, QDateTime since,
                                      std::shared_ptr<std::optional<QString>> found);

  const QString _localDbPath;
  const std::unique_ptr<TrivanePlatform> _plugin;
  platform::ProcessRunner& _processes;
  platform::WindowFocus& _windowFocus;
  core::Clock& _clock;
  // Each set once, by `init`.
  std::unique_ptr<DbWorker> _imessageDb;
  // Used on the query worker only; shared so that a query still running keeps it.
  std::shared_ptr<ChatsOrder> _chatsOrder = std::make_shared<ChatsOrder>();
  std::unique_ptr<LocalImessageDbClient> _localDbClient;
  std::unique_ptr<LocalChatsDS> _localChatsDS;
  std::unique_ptr<TemporaryMessagesDS> _temporaryMessagesDS;
  core::Subscription _changes;
  core::AsyncLock _sendQueue;
  core::Clock::TimePoint _nextSendFrom;
  core::Completer<> _initialized;
  // Composes that `chat.db` did not show, by recipients and text, with when they began.
  std::map<std::pair<QStringList, QString>, QDateTime> _unconfirmedComposes;
  // The waits on the clock still running: Trivane's going ends them at once.
  std::vector<core::Completer<bool>> _clockWaits;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
