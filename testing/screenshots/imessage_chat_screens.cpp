// The iMessage chat view over a group chat of the simulated Messages app: tapbacks, a reply with
// its quote, a photo, a text being sent and one that failed; the same in send-later mode with
// the scheduled messages shown; and the tapback menu of a message.

#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "conversation/messages/menu/message_menu_button.h"
#include "core/backend/backend_client.h"
#include "core/channel/channel_messenger.h"
#include "core/clock.h"
#include "core/events/send_later_mode_hand_off.h"
#include "core/ids/unified_object_id_mapper.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "imessage/chat_view/imessage_chat_view.h"
#include "imessage/chat_view/imessage_message_widget.h"
#include "imessage/module/trivane.h"
#include "imessage/platform_interfaces/method_channel_trivane.h"
#include "imessage/utils/imessage_utils.h"
#include "conversation/message_list/message_list_view.h"
#include "platform/process/system_process_runner.h"
#include "plugin/trivane_plugin.h"
#include "screen_pictures.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"
#include "testing/imessage_chat_host/one_chat_dialogs.h"
#include "testing/messages_fixture/messages_fixture.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"
#include "testing/window_focus/counting_window_focus.h"

namespace lumra::testing {
namespace {

using namespace imessage;

// Stages one group chat end to end: rows go into a simulated Messages database, the real iMessage
// module reads them, a chat state pages them in, and a chat view shows that state. The constructor
// does this in strict order and blocks on each asynchronous step, so the history is loaded and the
// view built when a factory returns. This guid ties the parts together: the fixture chat, the
// state, the view and the scheduled messages must all carry it. The registered screens share the
// class and differ only in the mode they pass.
const QString kChatGuid = QStringLiteral("iMessage;+;chat-camping");

// Drops each entry; the chat state has to be given a logger, and the picture needs none of its
// output.
class SceneLogger final : public core::AppLogger {
 public:
  void log(core::LogEntry) override {}
};

class IMessageChatScene final : public QWidget {
 public:
  // sendLater adds two scheduled messages and switches the composer over; tapbackMenu opens the
  // menu of M2 once the event loop runs; plain does neither.
  enum class Mode { plain, sendLater, tapbackMenu };

  IMessageChatScene(const QString& scratch, Mode mode)
      : _sim(scratch), _page(scratch, {}, false) {
    // Both kinds of id occur below: IMessageObjectId for the chat and its people,
    // TemporaryObjectId for the two messages that are not in the database. They are registered
    // before any of these ids is made.
    core::UnifiedObjectIdMapper::registerKind<IMessageObjectId>();
    core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>();
    resize(760, 720);
    core::PluginRegistrar registrar{_messenger, _sim.platform};
    plugin::TrivanePlugin::registerWith(registrar);
    // The simulated folder panel gets its answer in advance, since nobody is there to pick a
    // folder.
    _sim.panel.choice = _sim.messagesFolder;
    // The process runner is the system's real one, so the script tool's variable is set to a path
    // under scratch where this scene puts nothing. The variable holds for the whole process and is
    // set before the module exists.
    qputenv(IMessageUtils::kOsascriptVariable, QString(scratch + "/none").toUtf8());
    // The rows are written before the module starts, so its first read already finds the whole
    // chat.
    fillChat(scratch);
    _trivane = std::make_unique<Trivane>(
        TrivaneServices{.localDbPath = scratch + "/imessage_local.db",
                        .plugin = std::make_unique<MethodChannelTrivane>(_messenger),
                        .processes = _processes,
                        .windowFocus = _focus,
                        .clock = _clock});
    // Blocks until the module has started; the chat state further down is built on it.
    QCoro::waitFor(_trivane->init());
    auto& people = _page.conversation().participants;
    // The addresses must equal the handles added in fillChat, or the names would belong to nobody
    // in the chat.
    for (const auto& [address, name] : {std::pair{"+15550101", "Ann Berg"},
                                        std::pair{"+15550102", "Olaf Nilsen"}})
      QCoro::waitFor(people.fetchParticipantByMessengerParticipant(IMessageObjectId(address), name,
                                                                   {address}));
    _suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(_backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(_page.database()));
    _drafts = std::make_unique<features::DraftsRepository>(
        _page.conversation().appEvents,
        std::make_unique<features::DraftsSqliteDs>(_page.database()));
    _handOff = std::make_unique<core::SendLaterModeHandOff>(_page.conversation().appEvents);
    // The state is given its chat by hand, with just a guid and the group style. Both callbacks do
    // nothing, as no part of the scene acts on what they report.
    _state = std::make_unique<IMessageChatMessagesState>(
        ChatModel{.guid = kChatGuid, .style = ChatModel::kGroupStyle}, *_suggestions, *_trivane,
        _logger, [](QString, QDateTime) {}, [](std::vector<core::NewMessageData>) {}, people);
    // Two loads in turn: the one under way after construction, then one further page. The second
    // wait keeps items() from being read while that page is still coming in.
    waitFor([&] { return !_state->isLoading(); });
    _state->requestNextPage();
    waitFor([&] { return !_state->isLoading(); });
    // Read before the unsent messages are added, so the index counts loaded items only. Item 1 has
    // to be a message: for another kind std::get throws, and main then ends with status 4 instead
    // of taking a picture.
    const auto replyTo = std::get<MessageChatItem>(_state->items()[1]).message;
    const auto failed = core::TemporaryObjectId::generate();
    // The same temporary id is used twice: the message first enters as being sent, then is marked
    // as failed. The next one gets an id of its own and is left in the sending state, with the
    // loaded message as its quote.
    QCoro::waitFor(_state->addSendingMessage(failed, "Running ten minutes late", {}));
    QCoro::waitFor(_state->markMessageAsUnsent(failed));
    QCoro::waitFor(
        _state->addSendingMessage(core::TemporaryObjectId::generate(), "On my way!", *replyTo));
    // Set before the view is built, because the view receives these dialogs and reaches the chat's
    // state through them.
    _dialogs.state = _state.get();

    if (mode == Mode::sendLater) scheduleMessages();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The visibility state is passed in send-later mode only; the other modes give the view a null
    // pointer. The view becomes a child of the scene, but the destructor still deletes it by hand.
    _view = new IMessageChatView({_page.conversation(), _dialogs, *_drafts, *_handOff},
                                 IMessageObjectId(kChatGuid), true,
                                 mode == Mode::sendLater ? &_visibility : nullptr, this);
    layout->addWidget(_view);
    if (mode == Mode::sendLater) {
      _view->editor()->setPlainText("Don't forget the stove");
      // Sent after the view exists and through the same appEvents the hand-off was built on. The
      // id names this chat, and the send date lies a day after the run, so the date in the picture
      // changes from day to day.
      _page.conversation().appEvents.sendEvent(core::EnableSendLaterMessageMode(
          QDateTime::currentDateTime().addDays(1), core::SendLaterMessageType::ifNoReply,
          IMessageObjectId(kChatGuid)));
    }
    if (mode == Mode::tapbackMenu) {
      // The timer can fire only when the event loop runs, after the factory has returned and main
      // has shown the scene. At 150 ms it comes ahead of main's first grab, due after 150 + 250 =
      // 400 ms. With the scene as context, the call is dropped if the scene goes first.
      QTimer::singleShot(150, this, [this] {
        // Looks the row up by its fixture guid. If the list has no such row, or one of another
        // type, the cast gives null and the picture is taken without a menu.
        auto* row = dynamic_cast<IMessageMessageWidget*>(
            _view->list()->rowOf(IMessageChatView::messageKey("M2")));
        if (row) row->unified().menuButton().showPopoverMenu(QPoint(420, 20));
      });
    }
  }
  // The view goes first, while the state, drafts, hand-off and dialogs it was given still exist.
  // Left to the QWidget base, it would be deleted only after these members were gone. Deleting a
  // child also takes it off its parent, so it is not deleted twice.
  ~IMessageChatScene() override {
    delete _view;
    _state->dispose();
  }

 private:
  void fillChat(const QString& scratch) {
    auto& fixture = _sim.app.fixture();
    // Dates count from three hours before the run, so the history is always recent.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3 * 3600);
    const auto ann = fixture.addHandle({"+15550101"});
    const auto olaf = fixture.addHandle({"+15550102"});
    const auto chat = fixture.addChat({.guid = kChatGuid.toStdString(),
                                       .style = 43,
                                       .chatIdentifier = "chat-camping",
                                       .displayName = "Camping trip",
                                       .handles = {ann, olaf}});
    int minute = 0;
    // Adds a row one minute after the previous one; tapbacks take a minute too, so M1 is at minute
    // 0, T1 at 2 and M5 at 6. Handle 0 marks the user's own message. adjust runs last and can
    // override the defaults, and the returned id is what an attachment is linked to.
    const auto add = [&](std::string guid, std::int64_t handle, std::string text,
                         std::function<void(FixtureMessage&)> adjust = {}) {
      FixtureMessage row{.guid = std::move(guid),
                         .chats = {chat},
                         .date = messagesDate(start.addSecs(60 * minute++)),
                         .text = std::move(text),
                         .handleId = handle,
                         .isFromMe = handle == 0};
      if (adjust) adjust(row);
      return fixture.addMessage(row);
    };
    add("M1", ann, "Who is bringing the tent?");
    add("M2", olaf, "I have one for four people.");
    // A tapback is a message row of its own that points at its target: "p:0/M2" is part 0 of M2.
    // The type tells the reaction, 2000 on this Loved row and 2001 on the Liked one below.
    add("T1", 0, "Loved \u201CI have one for four people.\u201D", [](FixtureMessage& m) {
      m.associatedMessageGuid = "p:0/M2";
      m.associatedMessageType = 2000;
    });
    add("T2", ann, "Liked \u201CI have one for four people.\u201D", [](FixtureMessage& m) {
      m.associatedMessageGuid = "p:0/M2";
      m.associatedMessageType = 2001;
    });
    add("M3", 0, "I can carry it part of the way.");
    // A reply names the message that began its thread. The part string holds part, start and
    // length: "0:0:25" covers all 25 characters of M1's text.
    add("M4", olaf, "Ann said she would bring hers", [](FixtureMessage& m) {
      m.threadOriginatorGuid = "M1";
      m.threadOriginatorPart = "0:0:25";
    });
    const QString photo = scratch + "/campsite.png";
    // The picture is saved before the attachment row that names its path, so the file is there
    // when the row is read.
    landscape({480, 320}).save(photo);
    const auto withPhoto = add("M5", ann, "This is the campsite");
    fixture.addAttachment(withPhoto, {.guid = "A1",
                                      .filename = photo.toStdString(),
                                      .transferName = "campsite.png",
                                      .mimeType = "image/png",
                                      .totalBytes = 48'000});
  }

  // Stores the messages one after the other, one and two days ahead, and only then turns
  // visibility on. Their type is regardless, while the composer's own mode is ifNoReply.
  void scheduleMessages() {
    for (const auto& [text, days] : {std::pair{"Remind everyone about the permits", 1},
                                     std::pair{"Check the weather forecast", 2}}) {
      core::CreateSendLaterMessageDto dto{.dialogId = IMessageObjectId(kChatGuid),
                                          .messageText = text,
                                          .sendDate = QDateTime::currentDateTime().addDays(days),
                                          .type = core::SendLaterMessageType::regardless};
      QCoro::waitFor(_page.aggregator().addSendLaterMessage(std::move(dto)));
    }
    _visibility.set(true);
  }

  // Members are destroyed from the bottom up, so the order matters: the state goes before the
  // module, and the module before the messenger, process runner, focus and clock it was handed.
  SimulatedPluginPlatform _sim;
  ChatsPageScene _page;
  core::ChannelMessenger _messenger;
  platform::SystemProcessRunner _processes;
  CountingWindowFocus _focus;
  core::SystemClock _clock;
  SceneLogger _logger;
  // The address is a loopback port, so requests for suggestions do not leave the machine.
  core::BackendClient _backend{core::BackendClientOptions{QUrl("http://127.0.0.1:9")}};
  std::unique_ptr<Trivane> _trivane;
  std::unique_ptr<features::ChatSuggestionsRepository> _suggestions;
  std::unique_ptr<features::DraftsRepository> _drafts;
  std::unique_ptr<core::SendLaterModeHandOff> _handOff;
  std::unique_ptr<IMessageChatMessagesState> _state;
  OneChatDialogs _dialogs;
  conversation::SendLaterMessagesVisibilityState _visibility;
  IMessageChatView* _view = nullptr;
};

const ScreenRegistration imessageChat("imessage_chat", [](const QString& scratch) {
  return std::make_unique<IMessageChatScene>(scratch, IMessageChatScene::Mode::plain);
});
const ScreenRegistration sendLater("imessage_chat_send_later", [](const QString& scratch) {
  return std::make_unique<IMessageChatScene>(scratch, IMessageChatScene::Mode::sendLater);
});
// The factory returns with the menu still closed; it opens on the timer set in the constructor.
const ScreenRegistration tapbackMenu("imessage_tapback_menu", [](const QString& scratch) {
  return std::make_unique<IMessageChatScene>(scratch, IMessageChatScene::Mode::tapbackMenu);
});

}  // namespace
}  // namespace lumra::testing
