#include "whatsapp/chat/whatsapp_chat_view.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "conversation/attachments/picture_view.h"
#include "conversation/chat/chat_view.h"
#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/message_layout.h"
#include "conversation/messages/reactions/reaction_badge.h"
#include "conversation/messages/unified_date_separator_chat_widget.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "conversation/messages/unified_notice_message_widgets.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/resilient_scroll_behavior.h"
#include "core/ui/toast.h"
#include "core/utils/utils.h"
#include "features/drafts/drafts_repository.h"
#include "support/outside_text.h"
#include "tests/conversation/conversation_fixture.h"
#include "tests/whatsapp/whatsapp_chat_module_fixture.h"
#include "wa_test_ids.h"
#include "whatsapp/chat/whatsapp_chat_page.h"
#include "whatsapp/chat/whatsapp_message_attachment.h"
#include "whatsapp/chat/whatsapp_replied_message_widget.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

constexpr auto kEmpty = "4915100000003@c.us";
// Makes the page's `%1` fail until `kMend` puts it back.
const QString kBreak =
    "() => { window.broken = ['%1', window.WWebJS['%1']];"
    " window.WWebJS['%1'] = () => { throw new Error('Boom'); }; }";
const QString kMend = "() => { window.WWebJS[window.broken[0]] = window.broken[1]; }";

// The chat view over the real module on the fake web client in a headless Chromium.
class WhatsappChatViewTest : public WhatsappChatModuleTest {
 protected:
  void SetUp() override {
    WhatsappChatModuleTest::SetUp();
    installBrowser();
    makeModule();
    signIn();
    conversationServices.emplace(conversation.servicesOver(*aggregator, stores->people));
    services.emplace(WhatsappChatServices{*conversationServices, *stores->drafts});
  }
  void TearDown() override {
    delete window;
    waitUntil([&] { return true; });
    services.reset();
    conversationServices.reset();
    WhatsappChatModuleTest::TearDown();
  }

  QString addMessage(const QString& chat, const QString& id, qint64 t,
                     json fields = json::object()) {
    fields.update({{"chat", chat}, {"id", id}, {"t", t}, {"isNewMsg", false}});
    if (!fields.contains("body")) fields["body"] = id;
    return fake("addMessage(args[0])", json::array({fields})).get<QString>();
  }
  void waitListed(const QString& chat) {
    waitUntil(
        [&] { return listedIds().contains(toObjectId(WidModel::fromSerialized(chat)).value()); },
        kDeadline);
  }
  // Opens the chat in a window and waits for its first page.
  WhatsappChatView& open(const QString& chat, bool showInput = true) {
    waitListed(chat);
    delete window;
    window = new QWidget;
    window->resize(700, 900);
    auto* page = new WhatsappChatPage(*services, toObjectId(WidModel::fromSerialized(chat)).value(),
                                      showInput, nullptr, window);
    page->resize(window->size());
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    auto& view = page->view();
    waitUntil([&] { return !view.wm().messagesState().isLoading(); }, kDeadline);
    QCoreApplication::processEvents();
    return view;
  }
  static QPlainTextEdit& editor(WhatsappChatView& view) { return view.input()->editor(); }
  void type(WhatsappChatView& view, const QString& text) {
    editor(view).setFocus();
    waitUntil([&] { return editor(view).hasFocus(); });
    QTest::keyClicks(&editor(view), text);
  }
  static void press(QWidget& target, Qt::Key key,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&target, key, modifiers);
  }
  static QStringList toasts() {
    QStringList texts;
    for (auto* widget : QApplication::allWidgets())
      if (auto* toast = qobject_cast<core::ui::Toast*>(widget))
        for (auto* label : toast->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
  static void dismissToasts() {
    QList<QPointer<core::ui::Toast>> shown;
    for (auto* widget : QApplication::allWidgets())
      if (auto* toast = qobject_cast<core::ui::Toast*>(widget)) shown << toast;
    qDeleteAll(shown);
  }
  QString newestBody(const QString& chat) {
    const auto newest = run(module->client()->getMessages(chat, {.limit = 1}));
    return newest.empty() ? QString() : newest.front().body();
  }
  static MessageModelStatePtr stateOf(WhatsappChatView& view, const QString& id) {
    for (const auto& state : view.wm().messagesState().messages())
      if (state->message().id.id == id) return state;
    return nullptr;
  }
  static QWidget* rowOf(WhatsappChatView& view, const QString& id) {
    const auto state = stateOf(view, id);
    return state ? view.messageList().rowOf(messageKey(state->message().id)) : nullptr;
  }

  testing::ConversationFixture conversation;
  // Over the module's aggregator, made once it is.
  std::optional<conversation::ConversationServices> conversationServices;
  std::optional<WhatsappChatServices> services;
  QWidget* window = nullptr;
};

TEST_F(WhatsappChatViewTest, EnterSendsTheTrimmedTextAndAFailedSendPutsItBack) {
  addChat(kAnn, "Ann");
  addMessage(kAnn, "first", 1000);
  auto& view = open(kAnn);

  // Only spaces: the input takes the focus and nothing goes.
  type(view, "   ");
  editor(view).clearFocus();
  press(view, Qt::Key_Return);
  EXPECT_TRUE(editor(view).hasFocus());
  EXPECT_EQ(newestBody(kAnn), "first");

  type(view, "  hello  ");
  EXPECT_TRUE(view.sendView()->isEnabled());
  press(editor(view), Qt::Key_Return);
  EXPECT_TRUE(editor(view).toPlainText().isEmpty());
  waitUntil([&] { return newestBody(kAnn) == "hello"; }, kDeadline);

  // Each case types a word of its own: the input's autocorrect offers words typed before.
  struct Case {
    const char* name;
    bool reply;
    QString toast;
    QString text;
    QString fail;  // makes the send fail in the page
    QString mend;
  };
  // Gone from the page after the app listed it, without a word.
  const QString hide = QStringLiteral("() => window.fake.hideChat('%1')").arg(kAnn);
  const QString unhide = QStringLiteral("() => window.fake.unhideChat('%1')").arg(kAnn);
  const QString breakSend = QString(kBreak).arg("sendMessage");
  for (const auto& c : {Case{"the page fails it", false, WhatsappChatViewWm::kSendFailed, "alpha",
                             breakSend, kMend},
                        Case{"the page fails the reply", true, WhatsappChatViewWm::kReplyFailed,
                             "bravo", breakSend, kMend},
                        Case{"the page lost the chat", false, WhatsappChatViewWm::kSendFailed,
                             "charlie", hide, unhide},
                        Case{"the page lost the chat of the reply", true,
                             WhatsappChatViewWm::kReplyFailed, "delta", hide, unhide}}) {
    SCOPED_TRACE(c.name);
    run(module->client()->evaluate(c.fail));
    if (c.reply) view.wm().onSelectedMessageToReply(stateOf(view, "first"));
    ASSERT_EQ(bool(view.replyTile()), c.reply);
    type(view, c.text);
    press(editor(view), Qt::Key_Return);
    waitUntil([&] { return toasts().contains(c.toast); }, kDeadline);
    EXPECT_FALSE(view.replyTile());
    EXPECT_EQ(editor(view).toPlainText(), c.text);
    editor(view).clear();
    dismissToasts();
    run(module->client()->evaluate(c.mend));
  }

  run(module->client()->evaluate(QString(kBreak).arg("sendSeen")));
  press(view, Qt::Key_E, Qt::ControlModifier);
  waitUntil([&] { return toasts().contains(WhatsappChatViewWm::kMarkFailed); }, kDeadline);
}

// Page calls of this view run out of time soon, so that a held send's outcome turns unknown.
class WhatsappChatViewShortCallsTest : public WhatsappChatViewTest {
 protected:
  void SetUp() override {
    pageCallTimeout = 2s;
    WhatsappChatViewTest::SetUp();
  }
};

// The page may still send a text whose answer was lost: the view offers it again without
// calling it failed, and sending it again leaves one message.
TEST_F(WhatsappChatViewShortCallsTest, AnUnconfirmedSendOfferedAgainArrivesOnce) {
  addChat(kAnn, "Ann");
  addMessage(kAnn, "first", 1000);
  auto& view = open(kAnn);
  const auto chatsDone = [&] {
    return std::ranges::count(conversation.analytics.events(), std::string("chat_done_event"));
  };

  fake("holdSends()");
  type(view, "held");
  press(editor(view), Qt::Key_Return);
  waitUntil([&] { return toasts().contains(WhatsappChatViewWm::kSendUnconfirmed); }, kDeadline);
  EXPECT_FALSE(toasts().contains(WhatsappChatViewWm::kSendFailed));
  EXPECT_EQ(editor(view).toPlainText(), "held");
  dismissToasts();

  const auto done = chatsDone();
  press(editor(view), Qt::Key_Return);
  fake("releaseSends()");
  // A send that went through marks the chat done.
  waitUntil([&] { return chatsDone() > done; }, kDeadline);
  EXPECT_EQ(fake("countBodies(args[0])", json::array({"held"})), 1);
  EXPECT_TRUE(editor(view).toPlainText().isEmpty());
  EXPECT_TRUE(toasts().isEmpty()) << toasts().join(", ").toStdString();
}

// The chat keeps an unconfirmed send, not its view: left and opened again, the chat offers its
// text as the draft, and that draft sent again answers the first send.
TEST_F(WhatsappChatViewShortCallsTest, AnUnconfirmedSendSentAgainFromItsDraftArrivesOnce) {
  addChat(kAnn, "Ann");
  addChat(kEmpty, "Empty");
  addMessage(kAnn, "first", 1000);
  auto* view = &open(kAnn);
  fake("holdSends()");
  type(*view, "held");
  press(editor(*view), Qt::Key_Return);
  waitUntil([&] { return toasts().contains(WhatsappChatViewWm::kSendUnconfirmed); }, kDeadline);
  dismissToasts();

  open(kEmpty);
  view = &open(kAnn);
  waitUntil([&] { return editor(*view).toPlainText() == "held"; }, kDeadline);
  // A restored draft is sent only once it is touched.
  type(*view, "x");
  press(editor(*view), Qt::Key_Backspace);
  ASSERT_EQ(editor(*view).toPlainText(), "held");
  const auto done =
      std::ranges::count(conversation.analytics.events(), std::string("chat_done_event"));
  press(editor(*view), Qt::Key_Return);
  fake("releaseSends()");
  // A send that went through marks the chat done.
  waitUntil(
      [&] {
        return std::ranges::count(conversation.analytics.events(), std::string("chat_done_event")) >
               done;
      },
      kDeadline);
  EXPECT_EQ(fake("countBodies(args[0])", json::array({"held"})), 1);
}

TEST_F(WhatsappChatViewTest, SendLaterModeSchedulesForThisChatOnlyThenSendsPlainly) {
  addChat(kAnn, "Ann");
  addChat(kEmpty, "Empty");
  addMessage(kAnn, "newest", 1000);
  const QDateTime at = QDateTime::currentDateTime().addDays(1);
  const auto enable = [&](const QString& chat, core::SendLaterMessageType type) {
    conversation.appEvents.sendEvent(
        core::EnableSendLaterMessageMode(at, type, toObjectId(WidModel::fromSerialized(chat))));
  };
  auto scheduled = [&](const QString& chat) {
    return sendLater.sendLaterMessages()[toObjectId(WidModel::fromSerialized(chat))].value();
  };

  // ifNoReply with nothing loaded: no condition message.
  auto& empty = open(kEmpty);
  enable(kAnn, core::SendLaterMessageType::regardless);
  enable(kEmpty, core::SendLaterMessageType::ifNoReply);
  waitUntil([&] { return qobject_cast<conversation::SendMessageLaterButton*>(empty.sendView()); });
  type(empty, "later");
  press(editor(empty), Qt::Key_Return);
  waitUntil([&] { return scheduled(kEmpty).has_value() && !scheduled(kEmpty)->empty(); },
            kDeadline);
  EXPECT_EQ(scheduled(kEmpty)->front().messageText, "later");
  EXPECT_FALSE(scheduled(kEmpty)->front().sendIfNewerThanMessageId);
  waitUntil([&] {
    return toasts().contains(WhatsappChatViewWm::kScheduled +
                             core::Utils::getScheduledMessageTime(at));
  });
  EXPECT_TRUE(qobject_cast<conversation::SendMessageButton*>(empty.sendView()));

  // Another chat's mode left this one plain; its own carries the newest message as condition.
  auto& ann = open(kAnn);
  EXPECT_TRUE(qobject_cast<conversation::SendMessageButton*>(ann.sendView()));
  enable(kAnn, core::SendLaterMessageType::ifNoReply);
  waitUntil([&] { return ann.wm().sendLaterMode().has_value(); });
  type(ann, "if quiet");
  press(editor(ann), Qt::Key_Return);
  waitUntil([&] { return scheduled(kAnn).has_value() && !scheduled(kAnn)->empty(); }, kDeadline);
  ASSERT_TRUE(scheduled(kAnn)->front().sendIfNewerThanMessageId);
  EXPECT_EQ(
      scheduled(kAnn)->front().sendIfNewerThanMessageId->as<WhatsappMessageId>().nativeValue().id,
      "newest");

  sendLater.failAdd = true;
  enable(kAnn, core::SendLaterMessageType::regardless);
  waitUntil([&] { return ann.wm().sendLaterMode().has_value(); });
  type(ann, "lost?");
  press(editor(ann), Qt::Key_Return);
  waitUntil([&] { return toasts().contains(WhatsappChatViewWm::kScheduleFailed); }, kDeadline);
  EXPECT_EQ(editor(ann).toPlainText(), "lost?");
}

TEST_F(WhatsappChatViewTest, CtrlEHidesMarkDoneAtOnceAndItReturnsOnlyWhileUnreadRemain) {
  fake("addChat(args[0])", json::array({{{"id", kAnn}, {"title", "Ann"}, {"unreadCount", 3}}}));
  addMessage(kAnn, "m1", 1000);
  auto& view = open(kAnn);
  waitUntil([&] { return view.wm().unreadCount() == 3; }, kDeadline);
  EXPECT_TRUE(view.markDoneButton().isVisibleTo(&view));

  // The mark fails, so the chat stays unread: the button comes back.
  run(module->client()->evaluate(QString(kBreak).arg("sendSeen")));
  press(view, Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(view.markDoneButton().isVisibleTo(&view));
  waitUntil([&] { return toasts().contains(WhatsappChatViewWm::kMarkFailed); }, kDeadline);
  EXPECT_TRUE(view.markDoneButton().isVisibleTo(&view));
  EXPECT_EQ(view.wm().unreadCount(), 3);

  // Read on the page: it stays hidden.
  run(module->client()->evaluate(kMend));
  press(view, Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(view.markDoneButton().isVisibleTo(&view));
  waitUntil([&] { return view.wm().unreadCount() == 0; }, kDeadline);
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.markDoneButton().isVisibleTo(&view));
}

TEST_F(WhatsappChatViewTest, AChatOpenedAgainEndsItsNewestRowAboveTheFloatingButtons) {
  fake("addChat(args[0])", json::array({{{"id", kAnn}, {"title", "Ann"}, {"unreadCount", 3}}}));
  for (int i = 1; i <= 30; ++i) addMessage(kAnn, QString("m%1").arg(i), 1000 + i * 60);
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first opening" : "opened again, its messages loaded");
    auto& view = open(kAnn);
    auto& list = view.messageList();
    auto& button = view.markDoneButton();
    QWidget* newest = nullptr;
    waitUntil(
        [&] {
          newest = rowOf(view, "m30");
          return newest && button.isVisible() && list.isIdle() && list.isAtBottom();
        },
        kDeadline);
    EXPECT_LE(newest->mapTo(window, QPoint(0, newest->height())).y(),
              button.mapTo(window, QPoint()).y());
  }
}

TEST_F(WhatsappChatViewTest, FocusMessageHighlightsOnlyALoadedMessage) {
  addChat(kAnn, "Ann");
  const auto loaded = addMessage(kAnn, "loaded", 1000);
  auto& view = open(kAnn);
  std::vector<QString> highlighted;
  auto subscription = conversation.appEvents.eventsStream().listen([&](const core::AppEventPtr& e) {
    if (const auto* h = e->as<core::HighlightMessage>())
      highlighted.push_back(h->messageId.value());
  });
  MessageId unknown = stateOf(view, "loaded")->message().id;
  unknown.id = "elsewhere";
  unknown.serialized.replace("loaded", "elsewhere");
  conversation.appEvents.sendEvent(core::FocusMessage(toObjectId(unknown)));
  const auto id = toObjectId(stateOf(view, "loaded")->message().id);
  conversation.appEvents.sendEvent(core::FocusMessage(id));
  waitUntil([&] { return !highlighted.empty(); }, kDeadline);
  EXPECT_EQ(highlighted, std::vector<QString>{id.value()});
}

TEST_F(WhatsappChatViewTest, WithoutTheInputNoKeySendsAndNoReplyPreviewShows) {
  addChat(kAnn, "Ann");
  addMessage(kAnn, "only", 1000);
  auto& view = open(kAnn, false);
  EXPECT_FALSE(view.input());
  view.wm().onSelectedMessageToReply(stateOf(view, "only"));
  view.setFocus();
  for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier})
    press(view, Qt::Key_Return, modifiers);
  EXPECT_FALSE(view.replyTile());
  EXPECT_EQ(newestBody(kAnn), "only");
}

TEST_F(WhatsappChatViewTest, DraftsAreRestoredUnsentStoredOnCloseAndDeletedWhenCleared) {
  addChat(kAnn, "Ann");
  addMessage(kAnn, "m", 1000);
  const auto chatId = toObjectId(WidModel::fromSerialized(kAnn));
  run(stores->drafts->createOrUpdateDraft(chatId, "kept"));
  auto& view = open(kAnn);
  waitUntil([&] { return editor(view).toPlainText() == "kept"; }, kDeadline);
  EXPECT_FALSE(view.sendView()->isEnabled());
  press(view, Qt::Key_Return);
  EXPECT_EQ(newestBody(kAnn), "m");
  EXPECT_EQ(editor(view).toPlainText(), "kept");

  // Cleared, the draft goes at once.
  type(view, "x");
  EXPECT_TRUE(view.sendView()->isEnabled());
  editor(view).selectAll();
  press(editor(view), Qt::Key_Backspace);
  waitUntil([&] { return !run(stores->drafts->getDraft(chatId)); }, kDeadline);

  // Closed within the debounce, the text is still stored.
  type(view, "typed");
  delete std::exchange(window, nullptr);
  waitUntil(
      [&] {
        const auto draft = run(stores->drafts->getDraft(chatId));
        return draft && draft->content == "typed";
      },
      kDeadline);
}

TEST_F(WhatsappChatViewTest, RowsShowTheirBandsAndKinds) {
  fake("addChat(args[0])",
       json::array(
           {{{"id", kGroup}, {"title", "Group"}, {"members", {kAnn, kBob}}, {"unreadCount", 3}}}));
  const qint64 day1 = QDateTime(QDate(2026, 3, 4), QTime(10, 0)).toSecsSinceEpoch();
  const qint64 day2 = day1 + 86400;
  addMessage(kGroup, "a1", day1, {{"author", kAnn}});
  addMessage(kGroup, "a2", day1 + 60, {{"author", kAnn}});
  addMessage(kGroup, "b1", day2, {{"author", kBob}});
  addMessage(kGroup, "b2", day2 + 60, {{"author", kBob}});
  addMessage(kGroup, "gone", day2 + 120, {{"author", kAnn}, {"type", "revoked"}});
  const auto gonePic = fake("addMedia(args[0])", json::array({{{"chat", kGroup},
                                                               {"id", "gonePic"},
                                                               {"mimetype", "image/png"},
                                                               {"author", kAnn},
                                                               {"t", day2 + 130},
                                                               {"isNewMsg", false}}}));
  fake("decrypt(args[0], {type: 'revoked'})", json::array({gonePic}));
  addMessage(kGroup, "where", day2 + 140, {{"author", kAnn}, {"type", "location"}, {"body", ""}});
  const auto order = fake("addMedia(args[0])", json::array({{{"chat", kGroup},
                                                             {"id", "order"},
                                                             {"mimetype", "application/x"},
                                                             {"author", kAnn},
                                                             {"t", day2 + 150},
                                                             {"isNewMsg", false}}}));
  fake("decrypt(args[0], {type: 'order'})", json::array({order}));
  auto& view = open(kGroup);
  waitUntil([&] { return view.wm().unreadCount() == 3 && rowOf(view, "a1"); }, kDeadline);

  struct Row {
    const char* id;
    bool daySeparator;
    bool newMessages;
    bool profile;
  };
  for (const auto& row : {Row{"a1", true, false, true}, Row{"a2", false, false, false},
                          Row{"b1", true, false, true}, Row{"b2", false, false, false},
                          Row{"gonePic", false, true, true}, Row{"where", false, false, true}}) {
    SCOPED_TRACE(row.id);
    auto* item = rowOf(view, row.id);
    ASSERT_TRUE(item);
    EXPECT_EQ(bool(item->findChild<conversation::UnifiedDateSeparatorChatWidget*>()),
              row.daySeparator);
    EXPECT_EQ(bool(item->findChild<conversation::UnifiedNewMessagesWidget*>()), row.newMessages);
    if (auto* message = item->findChild<conversation::UnifiedMessageWidget*>()) {
      EXPECT_EQ(message->messageLayout().avatarBlank() == nullptr, row.profile);
    }
  }
  for (const char* revoked : {"gone", "gonePic"})
    EXPECT_TRUE(rowOf(view, revoked)->findChild<conversation::UnifiedDeletedMessageWidget*>())
        << revoked;
  auto* unsupported =
      rowOf(view, "where")->findChild<conversation::UnifiedUnsupportedMessageWidget*>();
  ASSERT_TRUE(unsupported);
  EXPECT_TRUE(unsupported->findChild<QLabel*>()->text().endsWith("location"));
  waitUntil(
      [&] {
        auto* attachment = rowOf(view, "order")->findChild<WhatsappMessageAttachment*>();
        if (!attachment) return false;
        auto* label = qobject_cast<QLabel*>(attachment->content());
        return label && label->text() == "Order is not supported yet";
      },
      kDeadline);
}

// The message rows built so far, by message id.
QHash<QString, QWidget*> builtMessageRows(WhatsappChatView& view) {
  QHash<QString, QWidget*> rows;
  for (const auto& state : view.wm().messagesState().items())
    if (auto* row = view.messageList().rowOf(messageKey(state->message().id)))
      rows.insert(state->message().id.id, row);
  return rows;
}

TEST_F(WhatsappChatViewTest, ANewMessageAndAnOlderPageKeepTheBuiltRowsAndBuildOnlyTheirOwn) {
  addChat(kAnn, "Ann");
  // Pages more than fill the view, all of one day and one author: no band moves when more come.
  const qint64 start = QDateTime(QDate(2026, 3, 4), QTime(9, 0)).toSecsSinceEpoch();
  const int count = 5 * WaChatMessagesState::kPageSize;
  for (int i = 0; i < count; ++i) addMessage(kAnn, QString("m%1").arg(i), start + i);
  auto& view = open(kAnn);
  auto& list = view.messageList();
  // Pages come in and the margin's rows are built over later turns, and the dropped rows are
  // deleted on the turn after: settled once idle with the same rows built a few turns apart,
  // since on a loaded machine the margin's next page may still be on its way. The first page
  // starts the load of the stored suggestions, whose row under the newest message stands tall
  // while it loads: its end, which a loaded machine may hold back many turns, lets more rows
  // into the margin above.
  auto& state = view.wm().messagesState();
  const auto quiet = [&] {
    return list.isIdle() && !state.isLoading() && !state.suggestions().isLoading();
  };
  const auto settle = [&] {
    QHash<QString, QWidget*> seen;
    waitUntil(
        [&] {
          if (!quiet()) return false;
          for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
          auto built = builtMessageRows(view);
          const bool same = built == seen;
          seen = std::move(built);
          return same && quiet();
        },
        kDeadline);
  };
  settle();
  auto before = builtMessageRows(view);
  ASSERT_FALSE(before.isEmpty());

  // A message of the user's own comes in at the bottom.
  fake("addMessage(args[0])", json::array({{{"chat", kAnn},
                                            {"id", "mine"},
                                            {"body", "mine"},
                                            {"t", start + count},
                                            {"fromMe", true}}}));
  waitUntil([&] { return rowOf(view, "mine") && list.isAtBottom(); }, kDeadline);
  settle();
  auto after = builtMessageRows(view);
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    if (before.contains(it.key()))
      EXPECT_EQ(it.value(), before.value(it.key()));
    else
      EXPECT_EQ(it.key(), "mine");
  }

  // Scrolled to the top, the older page comes in above the rows shown there, which stay; the
  // oldest of them hands its day's separator up to the page and is built again.
  auto& messages = view.wm().messagesState();
  ASSERT_TRUE(messages.nextPageKey());
  const size_t loaded = messages.items().size();
  const QString oldest = messages.items().back()->message().id.id;
  list.verticalScrollBar()->setValue(0);
  before.clear();
  for (const auto& [id, row] : builtMessageRows(view).asKeyValueRange())
    if (row->geometry().intersects(list.viewport()->rect())) before.insert(id, row);
  waitUntil([&] { return messages.items().size() > loaded && !messages.isLoading(); }, kDeadline);
  settle();
  after = builtMessageRows(view);
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    if (it.key() != oldest) {
      EXPECT_EQ(after.value(it.key()), it.value());
    }
  }
  EXPECT_GT(before.size(), 1);
}

// The space above the oldest message, with the loading row in it, stays at the list's top: a
// page that comes in under it leaves the messages on screen where they stood, so the top is no
// longer near and no further page is asked for until the user gets there again.
TEST_F(WhatsappChatViewTest,
       PageUpThroughTheWindowLoadsOnlyThePagesItNeedsReachesTheFirstAndPageDownTheNewest) {
  addChat(kAnn, "Ann");
  addMessage(kAnn, "newest", QDateTime(QDate(2026, 3, 4), QTime(9, 0)).toSecsSinceEpoch());
  // Made as they are paged in, as the local run's long chat is.
  const int older = 10 * WaChatMessagesState::kPageSize;
  fake("addLongHistory(args[0])", json::array({{{"chat", kAnn}, {"count", older}}}));
  auto& view = open(kAnn);
  auto& list = view.messageList();
  auto& messages = view.wm().messagesState();
  // As the app scrolls every scroll area.
  core::ui::ResilientScrollBehavior::install(&list);
  const auto settled = [&] { return list.isIdle() && !messages.isLoading(); };
  waitUntil(settled, kDeadline);
  QWidget* viewport = list.viewport();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    viewport->mapTo(window, viewport->rect().center()));
  waitUntil([&] { return QApplication::focusWidget() == &list; });
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    waitUntil(settled, kDeadline);
  };

  // Pressed until the list's top, faster than the page comes: the page asked for on the way
  // comes in above the rows shown, and no other is asked for while they stand far from the top.
  const size_t loaded = messages.items().size();
  for (int i = 0; i < 50 && list.verticalScrollBar()->value() > 0; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  ASSERT_EQ(list.verticalScrollBar()->value(), 0);
  waitUntil(settled, kDeadline);
  EXPECT_LE(messages.items().size(), loaded + 2 * WaChatMessagesState::kPageSize);
  EXPECT_GT(list.verticalScrollBar()->value(), list.viewport()->height());

  const QString first = QString("E%1").arg(older);
  const auto firstInView = [&] {
    QWidget* row = rowOf(view, first);
    return row && row->geometry().top() >= 0;
  };
  for (int i = 0; i < 200 && !firstInView(); ++i) press(Qt::Key_PageUp);
  EXPECT_TRUE(firstInView());
  for (int i = 0; i < 200 && !list.isAtBottom(); ++i) press(Qt::Key_PageDown);
  EXPECT_TRUE(list.isAtBottom());
  EXPECT_NE(rowOf(view, "newest"), nullptr);
}

// A sign-out and a new start let go of the dialogs, their message lists and the client: the
// open chat's view goes with them, and the chat reopened after pairing again loads older
// messages through the new client.
TEST_F(WhatsappChatViewTest, AChatReopenedAfterLogoutAndANewStartLoadsOlderMessages) {
  // The chat comes with its history, as the page lists it after a sign-in.
  const auto addHistory = [&] {
    json messages = json::array();
    for (int i = 0; i < 5 * WaChatMessagesState::kPageSize; ++i)
      messages.push_back({{"id", QString("m%1").arg(i)}, {"body", "old"}, {"t", 1000 + i}});
    const json chat{{"id", kAnn}, {"title", "Ann"}, {"messages", messages}};
    fake("loadAccount(args[0])", json::array({{{"chats", json::array({chat})}}}));
    waitListed(kAnn);
  };
  addHistory();
  conversation.chatPages.registerPage(
      core::MessengerId::whatsapp,
      [this](QWidget* parent, const QString& dialogId, bool showInput,
             conversation::SendLaterMessagesVisibilityState* visibility) -> QWidget* {
        return new WhatsappChatPage(*services, dialogId, showInput, visibility, parent);
      });
  const auto ann = toObjectId(WidModel::fromSerialized(kAnn));
  const auto dialog = [&] { return module->dialogsRepository()->getCachedDialogById(ann); };
  window = new QWidget;
  window->resize(900, 900);
  auto* pane = new conversation::ChatView(*conversationServices, dialog(), false, window);
  pane->resize(window->size());
  window->show();
  const auto shown = [&] { return pane->findChild<WhatsappChatView*>(); };
  const auto settled = [&] {
    auto* view = shown();
    return view && !view->wm().messagesState().isLoading() &&
           !view->wm().messagesState().items().empty() && view->messageList().isIdle();
  };
  waitUntil(settled, kDeadline);

  run(module->logout());
  EXPECT_EQ(shown(), nullptr) << "the page kept the list of the signed-out account";
  // The page has signed out once it shows its QR code again.
  waitUntil([&] { return module->status().value() == core::ChatModuleStatus::unauthorized; },
            kDeadline);

  // Initialize, pair, and the inbox hands the pane the chat listed anew.
  signIn();
  addHistory();
  pane->setDialog(dialog(), false);
  waitUntil(settled, kDeadline);
  auto& view = *shown();
  EXPECT_EQ(&view.wm().dialog(), dialog().get());

  auto& messages = view.wm().messagesState();
  ASSERT_TRUE(messages.nextPageKey());
  const size_t loaded = messages.items().size();
  view.messageList().verticalScrollBar()->setValue(0);
  waitUntil([&] { return messages.items().size() > loaded && !messages.isLoading(); }, kDeadline);
}

TEST_F(WhatsappChatViewTest, TappingABadgeWithdrawsTheOwnReactionOrTakesTheOther) {
  addChat(kAnn, "Ann");
  const auto hi = addMessage(kAnn, "hi", 1000);
  // A badge shows the reactors the people directory knows.
  run(stores->people.fetchParticipantByMessengerParticipant(
      toObjectId(WidModel::fromSerialized(kAnn)), "Ann", QStringList{}, QStringList{}));
  fake("react(args[0])",
       json::array({json::array(
           {{{"message", hi}, {"emoji", "👍"}, {"sender", kBob}, {"id", "R1"}, {"fromMe", true}},
            {{"message", hi}, {"emoji", "😂"}, {"sender", kAnn}, {"id", "R2"}}})}));
  run(module->client()->evaluate(
      "() => { window.sent = [];"
      " window.Store.sendReactionToMsg = async (m, emoji) => { window.sent.push(emoji); }; }"));
  auto& view = open(kAnn);
  const auto sent = [&] { return run(module->client()->evaluate("() => window.sent")); };
  const auto badge = [&](const QString& emoji) -> conversation::ReactionBadge* {
    auto* row = rowOf(view, "hi");
    for (auto* badge : row ? row->findChildren<conversation::ReactionBadge*>()
                           : QList<conversation::ReactionBadge*>{})
      for (auto* label : badge->findChildren<QLabel*>())
        if (label->text() == emoji) return badge;
    return nullptr;
  };
  waitUntil([&] { return badge("👍") && badge("😂"); }, kDeadline);

  struct Case {
    QString tapped;
    QString sent;
  };
  for (const auto& c : {Case{"👍", ""}, Case{"😂", "😂"}}) {
    SCOPED_TRACE(c.tapped.toStdString());
    run(module->client()->evaluate("() => { window.sent = []; }"));
    QTest::mouseClick(badge(c.tapped), Qt::LeftButton);
    waitUntil([&] { return !sent().empty(); }, kDeadline);
    EXPECT_EQ(sent(), json::array({c.sent.toStdString()}));
  }
}

// A reaction is any text a peer sends: its badge shows it as typed, never as markup.
TEST_F(WhatsappChatViewTest, AReactionBadgeShowsItsTextLiterally) {
  addChat(kAnn, "Ann");
  const auto hi = addMessage(kAnn, "hi", 1000);
  // A badge shows only reactors the people directory knows.
  json reactions = json::array();
  for (const QString& text : testing::kMarkupLookalikes) {
    const auto sender = QString("491510000009%1@c.us").arg(reactions.size());
    run(stores->people.fetchParticipantByMessengerParticipant(
        toObjectId(WidModel::fromSerialized(sender)), text, QStringList{}, QStringList{}));
    reactions.push_back({{"message", hi},
                         {"emoji", text.toStdString()},
                         {"sender", sender.toStdString()},
                         {"id", "R" + std::to_string(reactions.size())}});
  }
  fake("react(args[0])", json::array({reactions}));
  auto& view = open(kAnn);
  const auto shown = [&] {
    QStringList texts;
    auto* row = rowOf(view, "hi");
    for (auto* badge : row ? row->findChildren<conversation::ReactionBadge*>()
                           : QList<conversation::ReactionBadge*>{})
      for (auto* label : badge->findChildren<QLabel*>()) texts << testing::shownText(*label);
    return texts;
  };
  waitUntil([&] { return shown().size() >= testing::kMarkupLookalikes.size(); }, kDeadline);
  for (const QString& text : testing::kMarkupLookalikes)
    EXPECT_TRUE(shown().contains(text))
        << text.toStdString() << " in " << shown().join(" | ").toStdString();
}

TEST_F(WhatsappChatViewTest, AQuotedVideoPreviewIsSquareAndAQuotedPictureFitsItsStrip) {
  addChat(kAnn, "Ann");
  const auto png = [](QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    picture.save(&bytes, "PNG");
    return bytes.data().toBase64().toStdString();
  };
  const auto media = [&](const char* id, qint64 t, json fields) {
    fields.update({{"chat", kAnn}, {"id", id}, {"t", t}, {"isNewMsg", false}});
    return fake("addMedia(args[0])", json::array({fields})).get<QString>();
  };
  const auto clip = media("clip", 1000, {{"mimetype", "video/mp4"}, {"bytes", "not a video"}});
  fake("decrypt(args[0], {type: 'video'})", json::array({clip}));
  const auto wide = media("wide", 1010, {{"mimetype", "image/png"}, {"base64", png({400, 100})}});
  const auto tall = media("tall", 1020, {{"mimetype", "image/png"}, {"base64", png({100, 400})}});
  const auto memo = media("memo", 1022, {{"mimetype", "audio/ogg"}, {"bytes", "not a voice"}});
  fake("decrypt(args[0], {type: 'ptt'})", json::array({memo}));
  const auto invoice = media("invoice", 1024,
                             {{"mimetype", "application/pdf"},
                              {"filename", "invoice-2024-march-final.pdf"},
                              {"bytes", "%PDF-1.4"}});
  // Neither has a thumbnail: an edit without a body leaves none.
  for (const auto& bare : {memo, invoice}) fake("edit(args[0])", json::array({bare}));
  addMessage(kAnn, "reClip", 1030, {{"quoted", clip}});
  addMessage(kAnn, "reWide", 1040, {{"quoted", wide}});
  addMessage(kAnn, "reTall", 1050, {{"quoted", tall}});
  addMessage(kAnn, "reMemo", 1060, {{"quoted", memo}});
  addMessage(kAnn, "reInvoice", 1070, {{"quoted", invoice}});
  auto& view = open(kAnn);

  // A picture keeps its shape inside the strip; the wide one is more than the video's square.
  // Media without a picture shows its kind once its file is known, never a lasting spinner.
  enum class Shown { video, picture, kind };
  struct Case {
    const char* quote;
    Shown shown;
    int minWidth;
    QString name;
  };
  for (const auto& c :
       {Case{"reClip", Shown::video, 24, {}}, Case{"reWide", Shown::picture, 25, {}},
        Case{"reTall", Shown::picture, 1, {}}, Case{"reMemo", Shown::kind, 1, {}},
        Case{"reInvoice", Shown::kind, 25, "invoice"}}) {
    SCOPED_TRACE(c.quote);
    WhatsappMessageAttachment* preview = nullptr;
    waitUntil(
        [&] {
          auto* row = rowOf(view, c.quote);
          auto* quote = row ? row->findChild<WhatsappRepliedMessageWidget*>() : nullptr;
          preview = quote ? quote->findChild<WhatsappMessageAttachment*>() : nullptr;
          if (!preview) return false;
          auto* picture = qobject_cast<conversation::PictureView*>(preview->content());
          switch (c.shown) {
            case Shown::video:
              return true;
            case Shown::picture:
              return picture && picture->state() == conversation::PictureView::State::shown;
            case Shown::kind:
              return !picture && !testing::findWidget<core::ui::ProgressIndicator>(preview);
          }
          return false;
        },
        kDeadline);
    QCoreApplication::processEvents();
    const QSize size = preview->content()->size();
    if (c.shown == Shown::video) {
      EXPECT_EQ(preview->size(), QSize(24, 24));
      continue;
    }
    EXPECT_GE(size.width(), c.minWidth);
    EXPECT_GT(size.height(), 0);
    EXPECT_LE(size.width(), 120);
    EXPECT_LE(size.height(), 24);
    if (c.name.isEmpty()) continue;
    const auto labels = preview->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(
        labels, [&](const QLabel* label) { return label->text().startsWith(c.name); }));
  }
}

}  // namespace
}  // namespace lumra::whatsapp
