/*
 * Tests the chat view as a whole: the title with its contact badge, the scheduled messages toggle,
 * the side panel, the messenger page, and files arriving by drop or paste. The fixture registers a
 * small page with a line edit for Telegram and WhatsApp and remembers the parts of the page built
 * last, so tests can send it keys and drags. Outcomes are read from the view, from the app events
 * collected by `events`, and from the stored sidebar preference. Views start out unshown; tests
 * that need real visibility or a native window call show() themselves.
 */
#include "conversation/chat/chat_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include "conversation/chat/drop_overlay.h"
#include "conversation/chat/pending_chat_page.h"
#include "conversation/panel/chat_panel_view.h"
#include "conversation/panel/notes/participant_notes_sliver_view.h"
#include "conversation/panel/participant/participant_view.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "conversation_fixture.h"
#include "core/clipboard/clipboard_media_data.h"

namespace lumra::conversation {
namespace {

using core::MessengerId;
using testing::waitUntil;

class ChatViewTest : public ::testing::Test {
 protected:
  ChatViewTest() {
    // A messenger page with an input, as the messenger chat views have.
    const auto page = [this](QWidget* parent, const QString& id, bool showInput,
                             SendLaterMessagesVisibilityState* visibility) -> QWidget* {
      // Overwritten for every page built, as is `input`: after a second view opens, both belong to
      // that view's page.
      pageVisibility = visibility;
      auto* widget = new QWidget(parent);
      widget->setObjectName(id);
      input = new QLineEdit(widget);
      input->setVisible(showInput);
      (new QVBoxLayout(widget))->addWidget(input);
      return widget;
    };
    // iMessage is left without a page on purpose, so that a test can see the pending page in its
    // place.
    fixture.chatPages.registerPage(MessengerId::telegram, page);
    fixture.chatPages.registerPage(MessengerId::whatsapp, page);
  }

  // Without a title argument the chat is called "Ann"; passing nullopt makes a dialog that has no
  // title.
  std::shared_ptr<core::UnifiedDialogEntity> dialog(testing::FakeChatModule& module,
                                                    const QString& native,
                                                    std::optional<QString> title = "Ann") {
    return module.makeDialog(native, std::move(title));
  }
  std::unique_ptr<ChatView> open(std::shared_ptr<core::UnifiedDialogEntity> dialog,
                                 bool focusMode = false) {
    auto view = std::make_unique<ChatView>(fixture.services(), std::move(dialog), focusMode);
    view->resize(900, 600);
    return view;
  }
  // Sets the scheduled messages of a dialog, one for each status given, with ids numbered from 0.
  // A later call takes the place of the earlier list, so an empty one leaves nothing scheduled.
  void schedule(const core::UnifiedObjectId& dialogId,
                std::vector<core::SendLaterMessageStatus> statuses) {
    std::vector<core::SendLaterMessageEntity> messages;
    for (const auto status : statuses)
      messages.push_back({.messageId = fixture.telegram->id(QString::number(messages.size())),
                          .dialogId = dialogId,
                          .messageText = "later",
                          .sendDate = QDateTime::currentDateTime(),
                          .status = status});
    fixture.telegram->sendLater()->sendLaterMessages().addById(dialogId, messages);
  }
  static std::unique_ptr<QMimeData> files(const QList<QUrl>& urls) {
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
  }
  // Drags `mime` over the middle of `target` and drops it there, through the window as the
  // platform delivers a drag: to the widget under the pointer that takes drops.
  static void dragAndDrop(QWidget& target, const QMimeData& mime) {
    // The events go to the native window, which exists once the view has been shown, and the
    // position is therefore in window coordinates. Qt then picks the receiving widget itself,
    // including whether it accepts drops.
    QWidget* window = target.window();
    const QPoint at = target.mapTo(window, target.rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &move);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &dropped);
  }
  // Delivers the drag straight to `target`, skipping the search for a receiver, so it also works
  // on a view that was never shown. The enter event comes first, as in a real drag.
  static void drop(QWidget& target, const QMimeData& mime) {
    const QPointF at(target.width() / 2.0, target.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &dropped);
  }

  testing::ConversationFixture fixture;
  // Listens to the fixture's event stream, so it has to be declared after `fixture` and is
  // destroyed before it.
  testing::EventRecorder events{fixture.appEvents};
  QLineEdit* input = nullptr;
  SendLaterMessagesVisibilityState* pageVisibility = nullptr;
};

// The leading plus decides for numbers: the same digits without it get no badge. A missing title
// shows as empty text.
TEST_F(ChatViewTest, TheTitleShowsAddContactOnlyForAnInternationalNumberOrAnEmail) {
  const struct {
    std::optional<QString> title;
    QString shown;
    bool badge;
  } cases[] = {
      {"+4915112345678", "+4915112345678", true},
      {"4915112345678", "4915112345678", false},
      {"ann@example.com", "ann@example.com", true},
      {"Ann Berg", "Ann Berg", false},
      {std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    auto view = open(dialog(*fixture.whatsapp, "a", c.title));
    EXPECT_EQ(view->title().text(), c.shown);
    EXPECT_EQ(view->addContactBadge() != nullptr, c.badge);
  }
}

TEST_F(ChatViewTest, APressedBadgeStaysGoneForTheNextNumberAndComesBackAfterAName) {
  auto view = open(dialog(*fixture.whatsapp, "a", "+4915112345678"));
  view->addContactBadge()->click();
  EXPECT_TRUE(view->addContactBadge()->pressed());
  view->setDialog(dialog(*fixture.whatsapp, "b", "+4915112345679"), false);
  EXPECT_TRUE(view->addContactBadge()->pressed());
  // Passing through a chat with a proper name resets the pressed state, so the number that showed
  // a pressed badge a moment ago gets a fresh one.
  view->setDialog(dialog(*fixture.whatsapp, "c", "Ann"), false);
  view->setDialog(dialog(*fixture.whatsapp, "d", "+4915112345679"), false);
  EXPECT_FALSE(view->addContactBadge()->pressed());
}

TEST_F(ChatViewTest, AddContactOpensTheClosedPanelStoresItAndTellsTheProfile) {
  // The sidebar starts out enabled, so one toggle closes it; the assertion after it guards that
  // assumption.
  fixture.sidebar.toggleSideBar();
  ASSERT_FALSE(fixture.sidebar.sideBarEnabled().value());
  auto view = open(dialog(*fixture.whatsapp, "a", "+4915112345678"));
  EXPECT_EQ(view->panelContainer().width(), 0);
  view->addContactBadge()->click();
  EXPECT_TRUE(fixture.sidebar.sideBarEnabled().value());
  EXPECT_TRUE(fixture.preferences.value(core::SidebarRepository::kSidebarEnabled).toBool());
  // The width is checked without a wait, which works because this view is not on screen. The shown
  // view in the focus mode test has to wait for it.
  EXPECT_EQ(view->panelContainer().width(), ChatView::kPanelWidth);
  // The event reaches the recorder through the event loop, so it has to be waited for.
  events.waitFor(1);
  EXPECT_TRUE(events.received.back()->as<core::AddContactPressed>());
}

TEST_F(ChatViewTest, TheToggleCountsScheduledMessagesAndIsRedWhenOneFailedEvenWhileHidden) {
  auto chat = dialog(*fixture.telegram, "a");
  schedule(chat->id(),
           {core::SendLaterMessageStatus::pending, core::SendLaterMessageStatus::failed});
  auto view = open(chat);
  auto& toggle = view->scheduledMessagesIcon();
  // Two different questions: isHidden() asks whether the toggle itself is absent, isShown()
  // whether it has the scheduled messages on display.
  EXPECT_FALSE(toggle.isHidden());
  EXPECT_FALSE(toggle.isShown());
  EXPECT_EQ(toggle.count(), 2);
  EXPECT_EQ(toggle.badgeColor(), QColor::fromRgba(ScheduledMessagesIcon::kFailedColor));

  // The failed message is gone with this list, so after the click the badge takes the colour for
  // displayed messages instead of red.
  schedule(chat->id(), {core::SendLaterMessageStatus::pending});
  toggle.click();
  EXPECT_TRUE(pageVisibility->value());
  EXPECT_EQ(toggle.badgeColor(), QColor::fromRgba(ScheduledMessagesIcon::kShownColor));

  schedule(chat->id(), {});
  EXPECT_TRUE(toggle.isHidden());
}

TEST_F(ChatViewTest, ScheduledMessagesAreHiddenAgainOnAnotherDialogAndBack) {
  auto first = dialog(*fixture.telegram, "a");
  auto second = dialog(*fixture.telegram, "b");
  schedule(first->id(), {core::SendLaterMessageStatus::pending});
  auto view = open(first);
  view->scheduledMessagesIcon().click();
  ASSERT_TRUE(view->wm().visibility().value());

  // Changing the dialog switches the display off, and coming back must not switch it on again,
  // although the first chat still has its message.
  view->setDialog(second, false);
  EXPECT_FALSE(view->wm().visibility().value());
  EXPECT_TRUE(view->scheduledMessagesIcon().isHidden());  // nothing scheduled there
  view->setDialog(first, false);
  EXPECT_FALSE(view->wm().visibility().value());
  EXPECT_FALSE(view->scheduledMessagesIcon().isShown());
  // The page was handed the view's own visibility object, so the toggle and the page can't
  // disagree.
  EXPECT_EQ(pageVisibility, &view->wm().visibility());
}

TEST_F(ChatViewTest, EachMessengerGetsItsPageAndOthersAPendingOrUnknownOne) {
  // The temporary view lives until the end of this statement, so its page has to be read within
  // it.
  EXPECT_EQ(open(dialog(*fixture.telegram, "a"))->chatWidget().page()->objectName(),
            fixture.telegram->id("a").value());
  EXPECT_TRUE(
      qobject_cast<PendingChatPage*>(open(dialog(*fixture.imessage, "a"))->chatWidget().page()));
  testing::FakeChatModule unknown(MessengerId::unknown);
  const auto view = open(dialog(unknown, "a"));  // the label lives as long as its view
  auto* label = qobject_cast<QLabel*>(view->chatWidget().page());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Unknown messenger: MessengerId.unknown");
}

TEST_F(ChatViewTest, DroppedLocalFilesBecomeOneMediaEventInTelegramOnly) {
  testing::TempDir dir;
  // A web address sits between the two local files. It must be left out and the order of the
  // others kept.
  const auto mime = files({QUrl::fromLocalFile(dir.file("b.pdf")), QUrl("https://example.com/x"),
                           QUrl::fromLocalFile(dir.file("a.png"))});
  for (auto* module : {fixture.whatsapp, fixture.imessage}) {
    auto view = open(dialog(*module, "a"));
    view->show();
    drop(view->chatWidget(), *mime);
    EXPECT_EQ(view->dropOverlayOpacity(), 0);
  }
  auto view = open(dialog(*fixture.telegram, "a"));
  // Drops on the line edit inside the page, not on the chat widget: the view has to catch files
  // dropped on the page's children too.
  drop(*input, *mime);
  events.waitFor(1);
  // A single event also shows that the earlier WhatsApp and iMessage drops produced none.
  ASSERT_EQ(events.received.size(), 1u);
  const auto* event = events.received[0]->as<core::ClipboardMediaDataEvent>();
  ASSERT_TRUE(event);
  const auto* dropped = dynamic_cast<const core::ClipboardFilesData*>(event->data.get());
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->files, QStringList({dir.file("b.pdf"), dir.file("a.png")}));
  EXPECT_FALSE(view->wm().dragOver().value());
}

// Only a Telegram chat attaches files: elsewhere a dropped file must not turn into its address
// typed into the field under the pointer.
TEST_F(ChatViewTest, FilesDroppedOnAWhatsappOrImessageChatLandNowhereWhileTextStillDoes) {
  // Filled in by the page factory below each time a view is opened, so it points at the input of
  // the current view.
  NewMessageInputWidget* messageInput = nullptr;
  const auto page = [&](QWidget* parent, const QString&, bool,
                        SendLaterMessagesVisibilityState*) -> QWidget* {
    auto* widget = new QWidget(parent);
    messageInput = new NewMessageInputWidget(fixture.appSettings, fixture.spellCheck, true,
                                             new QWidget, nullptr, false, widget);
    (new QVBoxLayout(widget))->addWidget(messageInput, 0, Qt::AlignBottom);
    return widget;
  };
  fixture.addPerson(11, "Ann Berg");
  testing::TempDir dir;
  // Qt also offers a list of URLs as text, which is how a text field could end up with the file's
  // address in it.
  const auto invoice = files({QUrl::fromLocalFile(dir.file("invoice.pdf"))});
  QMimeData text;
  text.setText("see you");
  const std::pair<const char*, testing::FakeChatModule*> messengers[] = {
      {"WhatsApp", fixture.whatsapp}, {"iMessage", fixture.imessage}};
  for (const auto& [messenger, module] : messengers) {
    SCOPED_TRACE(messenger);
    // Replaces the plain page from the fixture for WhatsApp and gives iMessage a page with a real
    // message input.
    fixture.chatPages.registerPage(module->messengerId(), page);
    auto chat = dialog(*module, "ann");
    // Without a person linked to the chat, the panel would have no participant view and so no note
    // field to drop on.
    module->participants()->personByPersonalDialog[chat->id().value()] = 11;
    auto view = open(chat);
    view->resize(900, 1000);
    view->show();
    // dragAndDrop() sends its events to the native window, so the window has to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* panel = view->findChild<ChatPanelView*>();
    waitUntil([&] { return panel->participantView() && panel->participantView()->notes(); });
    auto& note = panel->participantView()->notes()->newNoteField();
    waitUntil([&] { return note.isVisible(); });
    const std::pair<const char*, QPlainTextEdit*> fields[] = {
        {"message input", &messageInput->editor()}, {"note field", &note}};
    for (const auto& [name, field] : fields) {
      SCOPED_TRACE(name);
      const QPoint middle = field->mapTo(view.get(), field->rect().center());
      // childAt() returns the innermost widget, which for a text edit is its viewport, so the
      // check is for a descendant of the field. It makes sure the drop really lands on this field
      // and not on something covering it.
      ASSERT_TRUE(field->isAncestorOf(view->childAt(middle))) << "in view";
      dragAndDrop(*field, *invoice);
      EXPECT_EQ(field->toPlainText().toStdString(), "");
      EXPECT_EQ(view->dropOverlayOpacity(), 0);
      EXPECT_FALSE(view->wm().dragOver().value());
      // The same route with plain text must still work, which shows that the field was not simply
      // closed to drops.
      dragAndDrop(*field, text);
      EXPECT_EQ(field->toPlainText().toStdString(), "see you");
    }
  }
  EXPECT_TRUE(events.received.empty());
}

// Faded out, the overlay is hidden: a clear one over the message list would keep the list from
// scrolling by copying what it drew.
TEST_F(ChatViewTest, TheOverlayShowsWhileFilesAreDraggedOverATelegramChat) {
  auto view = open(dialog(*fixture.telegram, "a"));
  view->show();
  auto* overlay = view->findChild<DropOverlay*>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->isVisible());
  // The file need not exist: the overlay reacts to the drag, before anything is read.
  const auto mime = files({QUrl::fromLocalFile("/tmp/a.png")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(input, &enter);
  EXPECT_TRUE(overlay->isVisible());
  // The overlay becomes visible at once, but its opacity reaches 1 over time. On leaving, the fade
  // runs first, and both conditions are awaited.
  waitUntil([&] { return view->dropOverlayOpacity() == 1; });
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(input, &leave);
  waitUntil([&] { return view->dropOverlayOpacity() == 0 && !overlay->isVisible(); });
}

TEST_F(ChatViewTest, CtrlVAttachesClipboardMediaInTelegramAndPastesTextOtherwise) {
  QGuiApplication::clipboard()->setText("hello");
  auto telegram = open(dialog(*fixture.telegram, "a"));
  // Kept aside because opening the WhatsApp chat below makes `input` point at that chat's field.
  auto* telegramInput = input;
  QTest::keyClick(telegramInput, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(telegramInput->text(), "hello");  // no media: the text is pasted

  // Adds image data through the fixture while the system clipboard still holds "hello". Telegram
  // must take the image and leave its field empty; WhatsApp later pastes the text.
  fixture.setClipboard({}, QByteArray("png"));
  telegramInput->clear();
  QTest::keyClick(telegramInput, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(telegramInput->text(), "");
  events.waitFor(1);
  const auto* event = events.received.back()->as<core::ClipboardMediaDataEvent>();
  ASSERT_TRUE(event);
  EXPECT_EQ(dynamic_cast<const core::ClipboardImageData&>(*event->data).bytes, "png");

  auto whatsapp = open(dialog(*fixture.whatsapp, "a"));
  QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(input->text(), "hello");
  // Lets a wrongly sent event arrive before counting; the one from Telegram must remain the only
  // one.
  testing::pumpEvents();
  EXPECT_EQ(events.received.size(), 1u);
}

TEST_F(ChatViewTest, FocusModeClosesThePanelWhateverThePreferenceAndDisablesItsButton) {
  auto chat = dialog(*fixture.whatsapp, "a");
  auto view = open(chat, true);
  EXPECT_EQ(view->panelContainer().width(), 0);
  // In focus mode the click must change nothing: the sidebar stays enabled and no preference is
  // written.
  view->sidePanelButton().click();
  EXPECT_TRUE(fixture.sidebar.sideBarEnabled().value());
  EXPECT_FALSE(fixture.preferences.contains(core::SidebarRepository::kSidebarEnabled));

  view->show();
  // The same dialog without focus mode: the panel opens again because the sidebar was enabled all
  // along.
  view->setDialog(chat, false);
  waitUntil([&] { return view->panelContainer().width() == ChatView::kPanelWidth; });
  // Outside focus mode the button works again: it closes the panel and stores the choice.
  view->sidePanelButton().click();
  waitUntil([&] { return view->panelContainer().width() == 0; });
  EXPECT_FALSE(fixture.preferences.value(core::SidebarRepository::kSidebarEnabled).toBool());
}

}  // namespace
}  // namespace lumra::conversation
