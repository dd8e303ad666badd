/*
 * Exercises the Telegram chat view over an in-memory account: sending, drafts, attachments,
 * scheduling, replies, the unread band, floating buttons, scrolling and closing. Requests to TDLib
 * are answered from scripted replies and a history the test fills, while ordinary sends end in a
 * fake Telegram module. A test usually fills the history, lists the chat, shows the view, acts
 * through widgets or the view's model, and then waits for a visible result or a recorded request.
 * Rules for the frame of a single row are checked apart, without any view.
 */
#include "telegram/module/chat/telegram_chat_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "conversation/chat/pending_chat_page.h"
#include "conversation/conversation_fixture.h"
#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/menu/message_menu_button.h"
#include "conversation/messages/menu/message_menu_popup.h"
#include "conversation/messages/message_text.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "conversation/painted_area.h"
#include "core/clipboard/clipboard_media_data.h"
#include "core/fire_and_forget.h"
#include "core/ui/toast.h"
#include "core/utils/utils.h"
#include "dialogs_fixture.h"
#include "rich_text_runs.h"
#include "td_test_objects.h"
#include "telegram/module/chat/telegram_chat_page.h"
#include "telegram/module/chat/telegram_chat_page_registration.h"
#include "telegram/module/chat/telegram_chat_rows.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram/module/tg_message_dto.h"
#include "testing/fake_tdjson/chat_history_page.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::waitUntil;

// The private chat that the fixture lists and shows.
constexpr std::int64_t kChat = 5;
// The user id that writes the messages in the history.
constexpr std::int64_t kOther = 100;

// A private chat with Ann listed on an in-memory account, its history answered from
// `history` (newest first) as TDLib pages it, and the chat view over it with the conversation
// services of fake modules: what the view sends reaches the fake Telegram module.
class TelegramChatViewTest : public testing::DialogsFixture {
 protected:
  // The answers are set up before the repository exists, so that a request it makes already finds
  // one.
  void SetUp() override {
    DialogsFixture::SetUp();
    // Reads the history when a request comes, not now, so a test can fill it after SetUp and still
    // have it served.
    account.answerWith("getChatHistory", [this](const json& request) -> std::optional<json> {
      return testing::chatHistoryPage(history, request);
    });
    account.answer("getChatScheduledMessages", {{"@type", "messages"}, {"messages", json::array()}});
    // As TDLib: a draft set is reported back as the chat's, and an empty one removes it.
    account.answerWith("setChatDraftMessage", [this](const json& request) -> std::optional<json> {
      const json& draft = request["draft_message"];
      // An empty text is reported back as a null draft, and any other as it was sent. The update
      // is delivered before the request gets its answer.
      account.deliver({{"@type", "updateChatDraftMessage"},
                       {"chat_id", request["chat_id"]},
                       {"draft_message", draftTextOf(request).empty() ? json(nullptr) : draft},
                       {"positions", json::array()}});
      return json{{"@type", "ok"}};
    });
    makeRepository();
  }
  // The view goes first because the window is its parent and would delete it as well. The
  // send-later repository follows, since the view's services refer to it, and the base class ends
  // with the account.
  void TearDown() override {
    view.reset();
    window.reset();
    sendLater.reset();
    DialogsFixture::TearDown();
  }

  // Takes a whole request and needs every one of these fields to be there: reading a missing key
  // from a constant JSON object is not allowed.
  static std::string draftTextOf(const json& setDraft) {
    return setDraft["draft_message"]["input_message_text"]["text"]["text"];
  }
  // `count` messages from Ann a minute apart, the newest last sent a day ago.
  void fillHistory(int count) {
    // Counts down because the history is newest first. With a count of 3 it holds messages 3, 2
    // and 1, sent 180, 120 and 60 seconds after the base time.
    for (int i = count; i >= 1; --i) history.push_back(message(i, kOther, i * 60));
  }
  json message(std::int64_t id, std::int64_t sender, std::int64_t secondsIn) const {
    auto m = textMessage(kChat, id, sender, "message " + std::to_string(id));
    m["date"] = base + secondsIn;
    return m;
  }
  // Must come before the view is shown when a test wants an unread count or permissions of its
  // own, because showing lists the chat with the defaults if no one has. The newest history entry
  // becomes the chat's last message.
  void listChat(int unread = 0, json permissions = {{"@type", "chatPermissions"}}) {
    // Only a chat with a message is listed.
    if (history.empty()) fillHistory(1);
    // The chat is changed through the reference before the update that lists it is delivered, so
    // the permissions are part of what the account first learns.
    auto& chat = addChat(kChat, "Ann", chatType("chatTypePrivate"), history.front(), unread);
    chat["permissions"] = std::move(permissions);
    account.deliverAll(listed(kChat));
    dialog = listedDialog(kChat);
  }
  // Needs the send-later repository to exist already. The picker answers with whatever the test
  // has put into the list of picked files by then, and no window opens.
  TelegramChatServices services() {
    return {conversation.services(), *repository, nullptr, *sendLater, utils, handOff,
            stores.logger, conversation.clock, [this](QWidget*) { return picked; }};
  }
  // Can be called again to reopen the chat, but only after the previous view has been reset:
  // replacing the window deletes its children, and a view still held here would be deleted a
  // second time.
  TelegramChatView& show(bool withInput = true) {
    if (!dialog) listChat();
    sendLater = std::make_unique<TgSendLaterRepository>(
        [this]() -> MessagesProvider& { return providers.messages; },
        [this]() -> ScheduledMessagesProvider& { return providers.scheduledMessages; });
    window = std::make_unique<QWidget>();
    window->resize(700, 600);
    view = std::make_unique<TelegramChatView>(services(), kChat, withInput, nullptr, window.get());
    view->resize(700, 600);
    window->show();
    return *view;
  }
  QPlainTextEdit& editor() { return *view->editor(); }
  // Inserts at the cursor as an edit, which is what makes the input count as changed by the user.
  // Existing text stays.
  void type(const QString& text) {
    editor().setFocus();
    waitUntil([&] { return editor().hasFocus(); });
    editor().insertPlainText(text);
  }
  void pressEnter() { QTest::keyClick(&editor(), Qt::Key_Return); }
  // The messages that reached the fake module, as a reference, so a test can also clear them
  // between cases. Scheduled messages do not come here; they become requests to the account.
  std::vector<std::shared_ptr<const core::SendMessageDTO>>& sent() {
    return conversation.telegram->dialogs()->sent;
  }
  QStringList toastTexts() const {
    QStringList texts;
    for (auto* toast : window->findChildren<core::ui::Toast*>())
      for (auto* label : toast->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
  // Compares whole label texts, so a toast that merely contains the words does not end the wait.
  void waitForToast(const QString& text) {
    waitUntil([&] { return toastTexts().contains(text); });
  }
  // A picture file and a plain file in the test's folder.
  QString picture(const QString& name) {
    const QString path = files.file(name);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path);
    return path;
  }
  QString document(const QString& name) {
    const QString path = files.file(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("notes");
    return path;
  }
  void waitForMessages() {
    // The list is null until the page has one, so it is checked before its items are read.
    waitUntil([&] { return view->wm().messagesState() && !view->wm().messagesState()->items().empty(); });
  }
  // Shows the chat and gives its list the keyboard with a click, as the user does.
  conversation::MessageListView* showWithTheListFocused() {
    show();
    waitForMessages();
    // The click below goes in at window level and needs a window that is on the screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* list = view->list();
    QWidget* viewport = list->viewport();
    // Sent to the window at the spot where the middle of the viewport lies, so Qt finds the target
    // by position, as for a real click. That is why the point is mapped into window coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      viewport->mapTo(window.get(), viewport->rect().center()));
    waitUntil([&] { return QApplication::focusWidget() == list; });
    return list;
  }
  // A key through the window, then the list's settling.
  void pressInTheWindow(Qt::Key key) {
    // Goes to whatever holds the focus in the window. Waiting until the list is idle lets
    // scrolling and page loading finish before the next key.
    QTest::keyClick(window->windowHandle(), key);
    waitUntil([&] { return view->list()->isIdle(); });
  }

  // Lies 25 hours back, fixed once per test. A history of 60 messages a minute apart therefore
  // ends 24 hours ago.
  const std::int64_t base = QDateTime::currentSecsSinceEpoch() - 24 * 3600 - 3600;
  testing::ConversationFixture conversation;
  testing::TempDir files;
  // Built from the folder member above, so it has to stay declared after it. The same holds for
  // the hand-off below and the conversation fixture.
  MessageTypeUtils utils{files.file("tg_temp")};
  core::SendLaterModeHandOff handOff{conversation.appEvents};
  std::unique_ptr<TgSendLaterRepository> sendLater;
  std::vector<json> history;
  std::shared_ptr<core::UnifiedDialogEntity> dialog;
  QStringList picked;
  std::unique_ptr<QWidget> window;
  // Declared after the window and so destroyed before it, which keeps the window from deleting a
  // view that this pointer still owns.
  std::unique_ptr<TelegramChatView> view;
};

TEST_F(TelegramChatViewTest, EnterOnBlankInputOnlyFocusesItAndSendsTheTrimmedTextOtherwise) {
  show();
  // The focus starts in the list, so the first Enter has something to do: it moves the focus to
  // the input. The second Enter reaches the input itself, which holds only blanks, and must send
  // nothing.
  view->list()->setFocus();
  editor().setPlainText("   ");
  QTest::keyClick(view->list(), Qt::Key_Return);
  waitUntil([&] { return editor().hasFocus(); });
  pressEnter();
  // Lets a wrongly started send run its course before the check that nothing was sent.
  testing::pumpEvents();
  EXPECT_TRUE(sent().empty());

  editor().clear();
  type("  see you  ");
  pressEnter();
  waitUntil([&] { return sent().size() == 1; });
  const auto& text = dynamic_cast<const core::SendTextMessageDTO&>(*sent().front());
  EXPECT_EQ(text.messageText, "see you");
  EXPECT_EQ(text.dialogId, core::TelegramObjectId(kChat));
  EXPECT_TRUE(editor().toPlainText().isEmpty());
  conversation.analytics.waitForEvents(1);
  const auto properties = conversation.analytics.propertiesOf("message_sent_event");
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties.front()["messenger_id"], "TELEGRAM");
}

TEST_F(TelegramChatViewTest, ADraftFilledInAtOpeningNeedsAnEditBeforeEnterSends) {
  listChat();
  deliverToChat({{"@type", "updateChatDraftMessage"},
                 {"chat_id", kChat},
                 {"draft_message",
                  {{"@type", "draftMessage"},
                   {"date", base},
                   {"input_message_text",
                    {{"@type", "inputMessageText"},
                     {"text", {{"@type", "formattedText"}, {"text", "half written"}, {"entities", json::array()}}}}}}},
                 {"positions", json::array()}});
  // The draft has to be on the dialog before the view opens, because the test is about text filled
  // in at opening.
  waitUntil([&] { return dialog->draft() && dialog->draft()->text == "half written"; });
  show();
  EXPECT_EQ(editor().toPlainText(), "half written");
  // Text that was merely restored cannot be sent, so an Enter pressed out of habit does not send
  // an old draft. A single typed character lifts this.
  EXPECT_FALSE(view->wm().canSend());
  editor().setFocus();
  waitUntil([&] { return editor().hasFocus(); });
  pressEnter();
  testing::pumpEvents();
  EXPECT_TRUE(sent().empty());

  editor().insertPlainText("!");
  EXPECT_TRUE(view->wm().canSend());
  pressEnter();
  waitUntil([&] { return sent().size() == 1; });
  EXPECT_EQ(dynamic_cast<const core::SendTextMessageDTO&>(*sent().front()).messageText,
            "half written!");
}

TEST_F(TelegramChatViewTest, AttachmentsGoAsOneCaptionedMessageOrOneAlbumCaptionedOnTheFirst) {
  struct Case {
    QStringList files;
    std::size_t contents;
  };
  // One file becomes a single message. Three files become one album with three contents, still in
  // one send. Both start with a picture, so the first content is a photo either way.
  const std::vector<Case> cases{{{picture("one.png")}, 1},
                                {{picture("a.png"), document("b.txt"), picture("c.png")}, 3}};
  show();
  for (const auto& [paths, contents] : cases) {
    SCOPED_TRACE(paths.join(", ").toStdString());
    // The cases share one view, so what the case before has sent must be cleared for the wait on
    // exactly one message to mean this case.
    sent().clear();
    picked = paths;
    view->wm().onAddAttachmentPressed();
    ASSERT_NE(view->attachmentStrip(), nullptr);
    waitUntil([&] { return editor().hasFocus(); });
    editor().insertPlainText(" look ");
    pressEnter();
    waitUntil([&] { return sent().size() == 1; });
    EXPECT_EQ(view->attachmentStrip(), nullptr);
    std::vector<json> got;
    // Only one of the two casts can succeed. If neither does, the collected list stays empty and
    // the size check below fails.
    if (const auto* one = dynamic_cast<const TgMessageDTO*>(sent().front().get())) got = {one->content};
    if (const auto* album = dynamic_cast<const TgMessageAlbumDTO*>(sent().front().get())) got = album->contents;
    ASSERT_EQ(got.size(), contents);
    EXPECT_EQ(got.front()["caption"]["text"], "look");
    // The caption belongs to the album as a whole and is carried by the first content; on the
    // others it is null.
    for (std::size_t i = 1; i < got.size(); ++i) EXPECT_TRUE(got[i]["caption"].is_null());
    EXPECT_EQ(got.front()["@type"], "inputMessagePhoto");
  }
}

TEST_F(TelegramChatViewTest, TenAttachmentsAtMostWithPastedFilesCountedOneByOne) {
  show();
  // Nine files are picked and two pasted, eleven in all. The first pasted one takes the tenth
  // place and the second is refused with the toast, so a paste is cut off at the limit and not
  // refused as a whole.
  for (int i = 0; i < 9; ++i) picked << document(QString("f%1.txt").arg(i));
  view->wm().onAddAttachmentPressed();
  const QStringList pasted{document("p1.txt"), document("p2.txt")};
  conversation.appEvents.sendEvent(
      core::ClipboardMediaDataEvent(std::make_shared<core::ClipboardFilesData>(pasted)));
  waitForToast(TelegramChatViewWm::kTooManyFiles);
  const auto items = view->wm().attachments();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(std::get<conversation::InputMediaFile>(items.back()).path, pasted.front());

  // Removing one through its strip frees a place.
  view->wm().onClearInputMedia(items.front());
  EXPECT_EQ(view->wm().attachments().size(), 9u);
}

TEST_F(TelegramChatViewTest, SchedulingRefusesMediaAndConfirmsTheTime) {
  // Scheduling goes to the account as a request, unlike an ordinary send, which ends in the fake
  // module. It therefore needs an answer here.
  account.answer("sendMessage", textMessage(kChat, 1, kMe, "later"));
  show();
  const QDateTime at = QDateTime::currentDateTime().addDays(1);
  conversation.appEvents.sendEvent(
      core::EnableSendLaterMessageMode(at, core::SendLaterMessageType::regardless, core::TelegramObjectId(kChat)));
  // The mode is switched on by an event that names this chat, and it takes effect some time after
  // the event is sent.
  waitUntil([&] { return view->wm().sendLaterMode().has_value(); });
  picked = {picture("p.png")};
  view->wm().onAddAttachmentPressed();
  editor().insertPlainText("later");
  pressEnter();
  waitForToast(TelegramChatViewWm::kNoMediaLater);
  // The refusal comes before any request is made, and it leaves the mode and the text as they
  // were.
  EXPECT_TRUE(sentOf("sendMessage").empty());
  EXPECT_TRUE(view->wm().sendLaterMode().has_value());

  // Only the attachment is taken away. The same text and the same mode are still there, so the
  // next Enter schedules the message.
  view->wm().onClearInputMedia(view->wm().attachments().front());
  pressEnter();
  waitForToast(TelegramChatViewWm::kScheduled + core::Utils::getScheduledMessageTime(at));
  const auto requests = sentOf("sendMessage");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front()["input_message_content"]["text"]["text"], "later");
  EXPECT_FALSE(view->wm().sendLaterMode().has_value());
  EXPECT_TRUE(editor().toPlainText().isEmpty());
  conversation.analytics.waitForEvents(1);
  const auto properties = conversation.analytics.propertiesOf("send_later_message_added_event");
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties.front()["messenger_id"], "TELEGRAM");
  EXPECT_EQ(properties.front()["is_regardless"], true);
}

TEST_F(TelegramChatViewTest, AFailedSchedulingKeepsTheModeAndGivesTheTextBack) {
  // The account refuses the request, so the failure arrives after the input has been handed over.
  // The text has to come back and the mode has to stay on, so that another Enter can try again.
  account.answer("sendMessage", {{"@type", "error"}, {"code", 400}, {"message", "SCHEDULE_DATE_INVALID"}});
  show();
  const QDateTime at = QDateTime::currentDateTime().addDays(1);
  conversation.appEvents.sendEvent(
      core::EnableSendLaterMessageMode(at, core::SendLaterMessageType::regardless, core::TelegramObjectId(kChat)));
  waitUntil([&] { return view->wm().sendLaterMode().has_value(); });
  type("later");
  pressEnter();
  waitForToast(TelegramChatViewWm::kSendFailed);
  EXPECT_EQ(editor().toPlainText(), "later");
  EXPECT_TRUE(view->wm().sendLaterMode().has_value());
  EXPECT_TRUE(view->wm().canSend());
}

TEST_F(TelegramChatViewTest, AFailedSendPutsTextAttachmentsAndReplyTargetBack) {
  fillHistory(3);
  show();
  waitForMessages();
  conversation.telegram->dialogs()->failSends = true;
  // The history is newest first, so the front is message 3, the id expected of the reply target
  // after the failure.
  testing::await(view->wm().onSelectedMessageToReply(view->wm().messagesState()->items().front()));
  ASSERT_NE(view->replyTile(), nullptr);
  picked = {document("a.txt")};
  view->wm().onAddAttachmentPressed();
  editor().insertPlainText("answer");
  pressEnter();
  waitForToast(TelegramChatViewWm::kSendFailed);
  // All three parts of the message are checked after the toast: text, attachment and reply target.
  // Being able to send again matters too, since restored text could otherwise be taken for an
  // untouched draft.
  EXPECT_EQ(editor().toPlainText(), "answer");
  EXPECT_EQ(view->wm().attachments().size(), 1u);
  ASSERT_TRUE(view->wm().replyTarget().has_value());
  EXPECT_EQ(view->wm().replyTarget()->messageId, core::TelegramObjectId(3));
  EXPECT_NE(view->replyTile(), nullptr);
  EXPECT_TRUE(view->wm().canSend());
}

// A file whose reading waits, as on a stalled disk, until released; what is then read is no
// picture. Released at the latest when it goes.
class HeldFile {
 public:
  // Makes a named pipe in place of a file. Opening a pipe for reading blocks until someone opens
  // it for writing, which is what holds the reader.
  explicit HeldFile(const QString& path) : path(path), _name(QFile::encodeName(path)) {
    EXPECT_EQ(mkfifo(_name.constData(), 0600), 0);
  }
  // An exception that leaves a destructor ends the program, so a release that fails is caught
  // here. Releasing at all matters because a reader could otherwise stay blocked after the test.
  ~HeldFile() {
    try {
      release();
    } catch (const std::exception&) {
      // Nobody read it.
    }
  }
  void release() {
    // Marks the file as released before anything else, so a second call, such as the one from the
    // destructor, does nothing.
    if (std::exchange(_released, true)) return;
    // Opens once the reader waits in its own open.
    int fd = -1;
    // Opened without blocking, a pipe refuses a writer while it has no reader, so the attempt is
    // repeated until one is there. A blocking open would stop the event loop that the test needs
    // to keep running.
    waitUntil([&] { return (fd = ::open(_name.constData(), O_WRONLY | O_NONBLOCK)) >= 0; });
    // Four bytes that are no picture; the close that follows gives the reader the end of the file.
    EXPECT_EQ(::write(fd, "held", 4), 4);
    ::close(fd);
  }

  const QString path;

 private:
  QByteArray _name;
  bool _released = false;
};

TEST_F(TelegramChatViewTest, EnterAgainWhileTheAttachmentIsPreparedSendsItOnce) {
  show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  HeldFile held(files.file("held.png"));
  picked = {held.path};
  view->wm().onAddAttachmentPressed();
  waitUntil([&] { return editor().hasFocus(); });
  editor().insertPlainText("look");
  // Both keys arrive while the reader still waits in the pipe, so the second comes during the
  // preparation started by the first.
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  testing::pumpEvents(50ms);
  EXPECT_TRUE(sent().empty());
  // Until the message has really gone out, the text and the attachment stay in the input.
  EXPECT_EQ(editor().toPlainText(), "look");
  EXPECT_EQ(view->wm().attachments().size(), 1u);

  held.release();
  waitUntil([&] { return !sent().empty(); });
  // The first message has been sent; this gives a second one, if the extra Enter had caused it,
  // time to show up before the count.
  testing::pumpEvents(50ms);
  ASSERT_EQ(sent().size(), 1u);
  const auto* one = dynamic_cast<const TgMessageDTO*>(sent().front().get());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->content["caption"]["text"], "look");
  EXPECT_TRUE(editor().toPlainText().isEmpty());
}

// A log-out or a reconnect frees the chat's message list and may replace the repositories: the
// open page lets go of them at once, and neither its waiting draft nor its closing writes one.
TEST_F(TelegramChatViewTest, AClearedRepositoryLeavesTheOpenPageNothingToReadOrWrite) {
  fillHistory(3);
  show();
  waitForMessages();
  type("half");

  repository->clearData();
  // The page must drop the freed list during the call itself. The checks run without turning the
  // event loop, so a later cleanup would fail them.
  EXPECT_EQ(view->wm().messagesState(), nullptr);
  EXPECT_EQ(view->list(), nullptr);
  // As the module's next start does.
  repository.reset();
  view.reset();
  testing::pumpEvents();
  // The typed text was waiting to be saved when the data went, and closing a page normally saves
  // it at once. Neither may happen here.
  EXPECT_TRUE(sentOf("setChatDraftMessage").empty());
}

TEST_F(TelegramChatViewTest, TheReplyTargetNamesItsSender) {
  show();
  // Covers the kinds of sender: the account's own user, another user together with the chat it
  // writes in, a chat, and a null sender, which gives no value.
  const struct {
    json message;
    std::optional<core::MessageSender> sender;
  } cases[] = {
      {textMessage(kChat, 1, kMe), core::MessageMyProfileSender{}},
      {textMessage(kChat, 2, kOther),
       core::MessageParticipantSender{core::TelegramObjectId(kOther), core::TelegramObjectId(kChat)}},
      {json{{"sender_id", {{"@type", "messageSenderChat"}, {"chat_id", 77}}}},
       core::MessageChatSender{core::TelegramObjectId(77)}},
      {json{{"sender_id", nullptr}}, std::nullopt},
  };
  for (const auto& [message, expected] : cases) {
    const auto got = view->wm().getSender(message);
    ASSERT_EQ(got.has_value(), expected.has_value()) << message.dump();
    if (!got) continue;
    // Compares which kind of sender the variants hold first. This has to be fatal, because the
    // lines below read the expected value as the kind found in the result and would throw on
    // another.
    ASSERT_EQ(got->index(), expected->index()) << message.dump();
    if (const auto* participant = std::get_if<core::MessageParticipantSender>(&*got)) {
      EXPECT_EQ(participant->messengerParticipantId,
                std::get<core::MessageParticipantSender>(*expected).messengerParticipantId);
      EXPECT_EQ(participant->dialogId, core::TelegramObjectId(kChat));
    }
    if (const auto* chat = std::get_if<core::MessageChatSender>(&*got)) {
      EXPECT_EQ(chat->chatId, std::get<core::MessageChatSender>(*expected).chatId);
    }
  }
}

TEST_F(TelegramChatViewTest, TheReplyTileShowsTheChosenMessagesRichPreview) {
  // The photo has no sizes to load, only the tiny embedded picture, so a picture in the reply tile
  // can only come from there.
  json photo = message(1, kOther, 60);
  photo["content"] = {
      {"@type", "messagePhoto"},
      {"photo",
       {{"@type", "photo"}, {"sizes", json::array()}, {"minithumbnail", redMinithumbnail()}}},
      {"caption", {{"@type", "formattedText"}, {"text", ""}, {"entities", json::array()}}}};
  history.push_back(photo);
  show();
  waitForMessages();
  QWidget* row = nullptr;
  // A message being loaded does not mean its row has been built; the wait is for the widget.
  waitUntil(
      [&] { return (row = view->list()->rowOf(TelegramChatView::messageKey(1))) != nullptr; });
  auto* shown = row->findChild<conversation::UnifiedMessageWidget*>();
  ASSERT_NE(shown, nullptr);
  QTest::mouseClick(&shown->menuButton(), Qt::RightButton, {}, QPoint(20, 10));
  conversation::MessageMenuPopup* popup = nullptr;
  waitUntil(
      [&] { return (popup = window->findChild<conversation::MessageMenuPopup*>()) != nullptr; });
  QAbstractButton* reply = nullptr;
  // Finds the button by its accessible name, so the test does not depend on the order of the
  // actions in the menu.
  for (auto* button : popup->actionCard()->findChildren<QAbstractButton*>())
    if (button->accessibleName() == "Reply") reply = button;
  ASSERT_NE(reply, nullptr);
  QTest::mouseClick(reply, Qt::LeftButton);

  waitUntil([&] { return view->replyTile() != nullptr; });
  auto* quoted = testing::richQuoteText(*view->replyTile());
  ASSERT_NE(quoted, nullptr);
  const auto pieces = testing::richTextRuns(quoted->text());
  ASSERT_FALSE(pieces.empty());
  ASSERT_TRUE(pieces.front().isImage()) << "the photo's picture leads";
  // The picture has been through JPEG, which changes colours slightly, so the middle is tested for
  // being roughly red and not for an exact value.
  EXPECT_TRUE(isRed(pieces.front().image.pixelColor(pieces.front().image.rect().center())));
  EXPECT_TRUE(pieces.back().text.contains("Photo"));
}

TEST(TelegramChatRowFrameTest, AuthorRunsRestartPerDayAndPerSenderAndTheBandMarksTheOldestUnread) {
  const QDateTime day = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
  const auto at = [&](int days, int minutes) { return day.addDays(days).addSecs(minutes * 60).toSecsSinceEpoch(); };
  const auto from = [](std::int64_t user, std::int64_t date) {
    return TelegramRowFacts::of(
        json{{"date", date}, {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", user}}}});
  };
  // Newest first: Bob twice today, Ann once today, Ann twice yesterday.
  const std::vector<TelegramRowFacts> messages{from(2, at(1, 3)), from(2, at(1, 2)), from(1, at(1, 1)),
                                   from(1, at(0, 2)), from(1, at(0, 1))};
  // The row above a message is the next one in the list, as the list is newest first. The last
  // entry has none and gets null.
  const auto olderOf = [&](std::size_t i) {
    return i + 1 < messages.size() ? &messages[i + 1] : nullptr;
  };
  // Row 0 has the same sender and day as the row above it and shows nothing. Row 1 has Ann above
  // it, so it shows its author. Row 2 has yesterday above it, so it shows both date and author;
  // with three unread it is also the oldest unread, index 3 - 1 = 2, and gets the band. Row 3
  // continues a run. Row 4 has nothing above it and starts both a day and a run.
  const struct {
    bool separator, profile, band;
  } expected[] = {
      {false, false, false}, {false, true, false}, {true, true, true}, {false, false, false}, {true, true, false}};
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto frame = telegramChatRowFrame(messages[i], olderOf(i), i, 3);
    EXPECT_EQ(frame.showDateSeparator, expected[i].separator) << i;
    EXPECT_EQ(frame.showProfileInfo, expected[i].profile) << i;
    EXPECT_EQ(frame.showNewMessages, expected[i].band) << i;
  }
  // With nothing unread no row is the oldest unread one, not even the newest.
  EXPECT_FALSE(telegramChatRowFrame(messages[0], olderOf(0), 0, 0).showNewMessages);
}

// A user and a chat of the same id are two senders; two posts of one chat are one.
TEST(TelegramChatRowFrameTest, SendersDifferByKindAndId) {
  // All rows share one date, so a new day cannot cause the author to be shown and only the sender
  // decides.
  const auto by = [](const char* type, const char* field, std::int64_t id) {
    return TelegramRowFacts::of(
        json{{"date", 1'700'000'000}, {"sender_id", {{"@type", type}, {field, id}}}});
  };
  const struct {
    TelegramRowFacts newer, older;
    bool profile;
  } cases[] = {
      {by("messageSenderUser", "user_id", 7), by("messageSenderChat", "chat_id", 7), true},
      {by("messageSenderChat", "chat_id", 7), by("messageSenderChat", "chat_id", 8), true},
      {by("messageSenderChat", "chat_id", 7), by("messageSenderChat", "chat_id", 7), false},
      {by("messageSenderUser", "user_id", 7), by("messageSenderUser", "user_id", 7), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(telegramChatRowFrame(cases[i].newer, &cases[i].older, 0, 0).showProfileInfo,
              cases[i].profile)
        << i;
}

TEST_F(TelegramChatViewTest, TheNewMessagesBandStandsAboveTheThirdNewestWithThreeUnread) {
  fillHistory(6);
  listChat(3);
  show();
  QWidget* row = nullptr;
  // Of messages 1 to 6 the three unread are 6, 5 and 4, so the band belongs to the row of message
  // 4.
  waitUntil([&] { return (row = view->list()->rowOf(TelegramChatView::messageKey(4))) != nullptr; });
  EXPECT_NE(row->findChild<conversation::UnifiedNewMessagesWidget*>(), nullptr);
  for (const std::int64_t other : {3, 5, 6}) {
    // Rows outside the view may not be built; such a row cannot show a band and is passed over.
    if (auto* shown = view->list()->rowOf(TelegramChatView::messageKey(other))) {
      EXPECT_EQ(shown->findChild<conversation::UnifiedNewMessagesWidget*>(), nullptr) << other;
    }
  }
}

// The band follows the oldest unread message as messages arrive and as the count changes.
TEST_F(TelegramChatViewTest, TheNewMessagesBandMovesWithNewMessagesAndTheUnreadCount) {
  fillHistory(6);
  listChat(3);
  show();
  // Collects the ids of the built rows that contain a band. Comparing the whole list also catches
  // a band that was added in one row and left standing in another.
  const auto bands = [&] {
    std::vector<std::int64_t> ids;
    for (std::int64_t id = 1; id <= 7; ++id) {
      auto* row = view->list()->rowOf(TelegramChatView::messageKey(id));
      if (row && row->findChild<conversation::UnifiedNewMessagesWidget*>()) ids.push_back(id);
    }
    return ids;
  };
  const auto readInbox = [&](int unread) {
    deliverToChat({{"@type", "updateChatReadInbox"},
                   {"chat_id", kChat},
                   {"last_read_inbox_message_id", 0},
                   {"unread_count", unread}});
  };
  waitUntil([&] { return bands() == std::vector<std::int64_t>{4}; });

  // A message arrives before its count: the third newest is 5 now.
  deliver({{"@type", "updateNewMessage"}, {"message", message(7, kOther, 7 * 60)}}, kChat);
  // The row of the new message has to be there before the check below, which does not wait. With
  // the count still at 3, the unread ones are taken to be 7, 6 and 5.
  waitUntil([&] { return view->list()->rowOf(TelegramChatView::messageKey(7)) != nullptr; });
  EXPECT_EQ(bands(), std::vector<std::int64_t>{5});
  // The count catches up: four unread are 7, 6, 5 and 4, so the band goes back to message 4. At 0
  // it disappears.
  readInbox(4);
  waitUntil([&] { return bands() == std::vector<std::int64_t>{4}; });
  readInbox(0);
  waitUntil([&] { return bands().empty(); });
}

TEST_F(TelegramChatViewTest, TheFloatingButtonsFollowTheUnreadCountAndTheSuggestions) {
  fillHistory(2);
  listChat(1);
  show();
  waitForMessages();
  EXPECT_FALSE(view->markDoneButton().isHidden());
  EXPECT_FALSE(view->generateButton().isHidden());
  // Ctrl+E in the list asks the module to mark the chat as read. The button goes only when the
  // account reports the new count, which the test delivers next.
  QTest::keyClick(view->list(), Qt::Key_E, Qt::ControlModifier);
  waitUntil([&] { return !conversation.telegram->dialogs()->markedRead.empty(); });

  deliverToChat({{"@type", "updateChatReadInbox"}, {"chat_id", kChat}, {"last_read_inbox_message_id", 2}, {"unread_count", 0}});
  waitUntil([&] { return view->markDoneButton().isHidden(); });

  auto& suggestions = view->wm().messagesState()->suggestions();
  // Suggestions that are there hide the button, an empty result shows it, and a run still under
  // way hides it again. The last case needs a run that stays open while it is checked.
  const struct {
    std::optional<TelegramMessagesState::Suggestions> data;
    bool generateShown;
  } cases[] = {{TelegramMessagesState::Suggestions{{"Sure!"}}, false},
               {TelegramMessagesState::Suggestions{}, true},
               {std::nullopt, false}};
  // Loading: a run that does not end before the check.
  core::Completer<TelegramMessagesState::Suggestions> loading;
  for (const auto& [data, generateShown] : cases) {
    if (data) {
      suggestions.setData(*data);
    } else {
      core::fireAndForget(
          suggestions.runFuture([&loading]() -> QCoro::Task<TelegramMessagesState::Suggestions> {
            auto arrival = loading.wait();
            co_return co_await arrival;
          }),
          "test");
    }
    // Checked without turning the event loop: the button has to follow the state at once.
    EXPECT_EQ(!view->generateButton().isHidden(), generateShown);
  }
  // Ends the run that was left open and lets it finish, because its coroutine refers to the
  // completer, a local of this test.
  loading.complete({});
  testing::pumpEvents();
}

TEST_F(TelegramChatViewTest, AChatOpenedAgainEndsItsNewestRowAboveTheFloatingButtons) {
  fillHistory(30);
  listChat(1);
  // The first round has to load its messages. The second finds them in the repository, so the rows
  // and the buttons come up in a different order, and the space below the newest row must still be
  // right.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first opening" : "opened again, its messages loaded");
    if (opening == 1) {
      // The view goes before its window, which would delete it too.
      view.reset();
      window.reset();
    }
    show();
    auto& button = view->markDoneButton();
    auto* list = view->list();
    QWidget* newest = nullptr;
    waitUntil([&] {
      newest = list->rowOf(TelegramChatView::messageKey(30));
      return newest && button.isVisible() && list->isIdle() && list->isAtBottom();
    });
    // Both edges are mapped into the window, as the row and the button have different parents. The
    // bottom of the newest row may touch the top of the button but not go below it.
    EXPECT_LE(newest->mapTo(window.get(), QPoint(0, newest->height())).y(),
              button.mapTo(window.get(), QPoint()).y());
  }
}

// The floating buttons lie over the rows inside the list: a scroll copies what the list drew
// and paints only the rows it uncovers and the buttons' place, which they keep.
TEST_F(TelegramChatViewTest, AScrollUnderTheFloatingButtonsPaintsOnlyWhatItUncovers) {
  fillHistory(100);
  listChat(1);
  show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* list = view->list();
  QWidget* buttons = view->markDoneButton().parentWidget();
  waitUntil([&] { return buttons->isVisible() && list->isIdle() && list->isAtBottom(); });
  QWidget* viewport = list->viewport();
  // Repeats until one whole turn of the event loop paints nothing. Otherwise painting left from
  // the opening would be counted as caused by the scroll. Each try starts with a new, empty
  // record.
  waitUntil([&] {
    testing::PaintedArea area(viewport);
    testing::pumpEvents();
    return area.painted.isEmpty();
  });
  const QPoint place = buttons->mapTo(window.get(), QPoint());
  testing::PaintedArea area(viewport);
  // Scrolls 90 pixels towards older messages, so the rows uncovered come in at the top.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() - 90);
  testing::pumpEvents();
  // The place of the buttons in the coordinates of the viewport, in which the painted area is
  // recorded. It is taken out because the buttons may be painted again where they stand.
  const QRect shown(viewport->mapFrom(window.get(), place), buttons->size());
  // What remains has to lie in the upper half, next to the uncovered strip. A full repaint would
  // reach the bottom and fail.
  EXPECT_LT((area.painted - shown).boundingRect().bottom(), viewport->height() / 2);
  EXPECT_EQ(buttons->mapTo(window.get(), QPoint()), place);
}

TEST_F(TelegramChatViewTest, AChatForbiddingBasicMessagesShowsNoInputAndNoGenerateButton) {
  fillHistory(2);
  listChat(0, {{"@type", "chatPermissions"}, {"can_send_basic_messages", false}});
  show();
  // The permissions come with the chat's state, so the input is checked only once they are known.
  waitUntil([&] {
    return view->wm().messagesState() && view->wm().messagesState()->permissions().value();
  });
  EXPECT_EQ(view->inputArea(), nullptr);
  EXPECT_TRUE(view->generateButton().isHidden());
}

TEST_F(TelegramChatViewTest, LeavingSavesTheDraftAtOnceAndErasingDeletesIt) {
  show();
  type("half");
  testing::pumpEvents();
  // Typing alone only starts the delay before a save. Nothing has been sent yet, so the request
  // that follows is caused by closing the view.
  EXPECT_TRUE(sentOf("setChatDraftMessage").empty());
  view.reset();
  waitUntil([&] { return sentOf("setChatDraftMessage").size() == 1; });
  EXPECT_EQ(draftTextOf(sentOf("setChatDraftMessage").back()), "half");

  // Telegram reports the draft back, so the chat opens with it.
  waitUntil([&] { return dialog->draft() && dialog->draft()->text == "half"; });
  show();
  ASSERT_EQ(editor().toPlainText(), "half");
  // This edit starts the delay again, and the text is erased before it runs out.
  type(" and more");
  editor().selectAll();
  // Erases through the cursor, as an edit by the user would, leaving the input empty.
  editor().textCursor().removeSelectedText();
  // At once, not after the save's debounce.
  ASSERT_EQ(sentOf("setChatDraftMessage").size(), 2u);
  EXPECT_EQ(draftTextOf(sentOf("setChatDraftMessage").back()), "");
  // The empty draft comes back from the account as null, which removes it from the dialog too.
  waitUntil([&] { return !dialog->draft(); });
}

TEST_F(TelegramChatViewTest, FocusMessageCentresALoadedMessageAndLightsItUp) {
  fillHistory(40);
  show();
  waitForMessages();
  std::vector<core::UnifiedObjectId> highlighted;
  auto watch = conversation.appEvents.eventsStream().listen([&](const core::AppEventPtr& event) {
    if (const auto* highlight = dynamic_cast<const core::HighlightMessage*>(event.get()))
      highlighted.push_back(highlight->messageId);
  });
  // No message 999 is loaded.
  testing::await(view->wm().focusMessage(core::TelegramObjectId(999)));
  // A message that is not loaded sends no highlight, as no row could light up.
  EXPECT_TRUE(highlighted.empty());
  testing::await(view->wm().focusMessage(core::TelegramObjectId(25)));
  testing::pumpEvents();
  ASSERT_EQ(highlighted.size(), 1u);
  EXPECT_EQ(highlighted.front(), core::UnifiedObjectId(core::TelegramObjectId(25)));
  auto* row = view->list()->rowOf(TelegramChatView::messageKey(25));
  ASSERT_NE(row, nullptr);
  const int middle = view->list()->viewport()->height() / 2;
  // The centre of the row may be off the middle of the view by at most the height of the row.
  EXPECT_LE(std::abs(row->geometry().center().y() - middle), row->height());
}

// Keyboard scrolling asks for the older pages as the wheel does, past the "New messages" band.
TEST_F(TelegramChatViewTest, PageUpThroughTheWindowReachesTheFirstMessageAndPageDownTheNewest) {
  fillHistory(50);
  listChat(10);
  auto* list = showWithTheListFocused();
  // The oldest message counts as reached when its row is built and its top edge is not above the
  // view.
  const auto firstInView = [&] {
    QWidget* row = list->rowOf(TelegramChatView::messageKey(1));
    return row && row->geometry().top() >= 0;
  };
  // The limit of 100 keys turns a list that stops paging into a failed check and not an endless
  // loop.
  for (int i = 0; i < 100 && !firstInView(); ++i) pressInTheWindow(Qt::Key_PageUp);
  EXPECT_TRUE(firstInView());
  for (int i = 0; i < 100 && !list->isAtBottom(); ++i) pressInTheWindow(Qt::Key_PageDown);
  EXPECT_TRUE(list->isAtBottom());
}

// Closed, the chat's list keeps only its newest page; opened again, PageUp pages back from there.
TEST_F(TelegramChatViewTest, AClosedChatKeepsOnlyItsNewestPageAndPagesBackWhenOpenedAgain) {
  fillHistory(100);
  listChat();
  // The repository owns this list, so the reference stays good while the view is closed and opened
  // again.
  auto& messages = repository->getMessagesState(kChat);
  // A fatal assertion inside a lambda leaves only the lambda. Each call is therefore wrapped
  // below, so that the test itself stops as well.
  const auto pageUpUntil = [&](const std::function<bool()>& done) {
    showWithTheListFocused();
    for (int i = 0; i < 100 && !done(); ++i) pressInTheWindow(Qt::Key_PageUp);
    ASSERT_TRUE(done());
  };
  const auto listed = [&] { return int(messages.items().size()); };
  ASSERT_NO_FATAL_FAILURE(
      pageUpUntil([&] { return listed() > 3 * MessagesProvider::kHistoryPage; }));

  view.reset();
  window.reset();
  // The list shrinks some time after the view has gone, hence the wait for exactly one page.
  waitUntil([&] { return listed() == MessagesProvider::kHistoryPage; });
  EXPECT_EQ(messages.items().front()->id(), 100);

  ASSERT_NO_FATAL_FAILURE(pageUpUntil([&] { return listed() > MessagesProvider::kHistoryPage; }));
  // Proves that the older pages joined on without a gap or a repeat: with 60 messages loaded and
  // 100 the newest, the oldest has to be 100 - 60 + 1 = 41.
  EXPECT_EQ(messages.items().back()->id(), 100 - listed() + 1);
}

// A message's changes reach its row while it is shown and once it is built again after being
// dropped far from view; its reactions are followed (a change of them fetches the message) only
// while its row is built.
TEST_F(TelegramChatViewTest, AMessagesChangesReachItsRowAlsoOnceBuiltAgain) {
  // The fetch is answered with an error, so it changes nothing in the message. It serves only as a
  // sign that the reactions are being followed.
  account.answer("getMessage", {{"@type", "error"}, {"code", 404}, {"message", "Not Found"}});
  fillHistory(60);
  show();
  waitForMessages();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* list = view->list();
  const QString newest = TelegramChatView::messageKey(60);
  // Gives an empty text while the row is not built, so it can be polled at any time.
  const auto shownText = [&] {
    QWidget* row = list->rowOf(newest);
    auto* text = row ? row->findChild<conversation::MessageText*>() : nullptr;
    return text ? text->messageText() : QString();
  };
  const auto edit = [&](const std::string& text) {
    deliver(
        {{"@type", "updateMessageContent"},
         {"chat_id", kChat},
         {"message_id", 60},
         {"new_content",
          {{"@type", "messageText"},
           {"text", {{"@type", "formattedText"}, {"text", text}, {"entities", json::array()}}}}}},
        kChat);
  };
  const auto reactionsChange = [&] {
    deliver({{"@type", "updateMessageInteractionInfo"},
             {"chat_id", kChat},
             {"message_id", 60},
             {"interaction_info", nullptr}},
            kChat);
  };
  // Counts over all requests sent so far. The checks compare with an earlier count for that
  // reason.
  const auto fetches = [&] {
    return std::count_if(account.sent().begin(), account.sent().end(), [](const json& request) {
      return request["@type"] == "getMessage" && request["message_id"] == 60;
    });
  };
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
    waitUntil([&] { return list->isIdle(); });
  };

  edit("edited in view");
  waitUntil([&] { return shownText() == "edited in view"; });
  reactionsChange();
  waitUntil([&] { return fetches() > 0; });

  QWidget* viewport = list->viewport();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    viewport->mapTo(window.get(), viewport->rect().center()));
  waitUntil([&] { return QApplication::focusWidget() == list; });
  // Pages up until the list drops the row of the newest message, and gives up after 100 keys.
  for (int i = 0; i < 100 && list->rowOf(newest); ++i) press(Qt::Key_PageUp);
  ASSERT_EQ(list->rowOf(newest), nullptr);
  testing::pumpEvents();
  // Taken after the events have run, so a fetch still on its way from before does not count
  // against the row that is gone.
  const auto fetchedBefore = fetches();
  edit("edited out of view");
  reactionsChange();
  testing::pumpEvents();
  EXPECT_EQ(fetches(), fetchedBefore);

  for (int i = 0; i < 100 && !list->isAtBottom(); ++i) press(Qt::Key_PageDown);
  // The edit arrived while no row existed. Seeing it now shows that the new row was built from the
  // current message and not from what the old row last showed.
  waitUntil([&] { return shownText() == "edited out of view"; });
  reactionsChange();
  waitUntil([&] { return fetches() > fetchedBefore; });
}

// A row built again while its old one still stands (an open menu of the old row may hold its
// reactions) shares the old row's follower; once no row holds it, it goes, and a new row's
// follower takes the updates.
TEST_F(TelegramChatViewTest, ARowBuiltAgainWhileTheOldOneStandsSharesItsReactions) {
  show();
  waitForMessages();
  auto& wm = view->wm();
  // This message is not in the history, so no row of the view holds its reactions and the test
  // alone decides how long they live.
  const json unlisted = message(99, kOther, 60);
  auto held = wm.reactionsOf(unlisted);
  // Asking again for the same message while its follower is held gives the same object; another
  // message gets its own.
  EXPECT_EQ(wm.reactionsOf(unlisted), held);
  EXPECT_NE(wm.reactionsOf(message(98, kOther, 60)), held);
  const std::weak_ptr<TelegramMessageReactionsDependency> old = held;
  held.reset();
  // Expired as soon as the last holder lets go: the model itself must not keep the follower alive.
  EXPECT_TRUE(old.expired());
  // Asking after that makes a new follower, and the update below has to reach this one.
  auto fresh = wm.reactionsOf(unlisted);
  deliver({{"@type", "updateMessageReactions"},
           {"chat_id", kChat},
           {"message_id", 99},
           {"reactions", json::array({{{"@type", "messageReaction"},
                                       {"type", {{"@type", "reactionTypeEmoji"}, {"emoji", "👍"}}},
                                       {"total_count", 1},
                                       {"is_chosen", true},
                                       {"recent_sender_ids", json::array()}}})}},
          kChat);
  EXPECT_EQ(fresh->reactionsMap().size(), 1u);
}

TEST_F(TelegramChatViewTest, TheRegistryGivesATelegramDialogItsChatPageOnceTheModuleRuns) {
  fillHistory(1);
  listChat();
  // The view is never shown in this test, so the repository that the services refer to has to be
  // made here.
  sendLater = std::make_unique<TgSendLaterRepository>(
      [this]() -> MessagesProvider& { return providers.messages; },
      [this]() -> ScheduledMessagesProvider& { return providers.scheduledMessages; });
  bool running = false;
  conversation::ChatPageRegistry registry;
  registerTelegramChatPage(registry, conversation.services(),
                           [&]() -> std::optional<TelegramChatServices> {
                             if (!running) return std::nullopt;
                             return services();
                           });
  // The factory is fetched once, while the module is not running, and used again after it has
  // started. The services are therefore asked for on each page and not remembered from the
  // registration.
  const auto* factory = registry.find(core::MessengerId::telegram);
  ASSERT_NE(factory, nullptr);
  QWidget parent;
  const QString id = core::TelegramObjectId(kChat).value();
  EXPECT_NE(dynamic_cast<conversation::PendingChatPage*>((*factory)(&parent, id, true, nullptr)), nullptr);

  running = true;
  // The same factory now gives the real page. The third argument is false this time, so the page
  // has no input and its editor is null.
  auto* page = dynamic_cast<TelegramChatPage*>((*factory)(&parent, id, false, nullptr));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->view().wm().chatId(), kChat);
  EXPECT_EQ(page->view().editor(), nullptr);
  waitUntil([&] { return !sentOf("openChat").empty(); });
  // Deleting a child takes it off its parent, so the parent does not delete the page again when
  // the test ends.
  delete page;
}

}  // namespace
}  // namespace lumra::telegram
