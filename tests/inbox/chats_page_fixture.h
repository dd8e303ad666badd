/*
 * Builds the whole chats page for tests, over fake messengers, in-memory compose chats and
 * repositories on the fixture's database. A test seeds chats, calls `showPage` to start the
 * modules and open the window, then sends keys and reads the outcome through the page's state. The
 * state shortcuts go through `view`, which is null until `showPage` has run.
 */
#pragma once

#include <QApplication>
#include <QTest>

#include "command_fixture.h"
#include "core/onboarding/onboarding_repository.h"
#include "features/split_inboxes/important_split_inbox_repository.h"
#include "inbox/chats/chats_view.h"

namespace lumra::inbox::test {

using core::MessengerId;

// Compose chats kept in memory; a new one is published at once unless told to wait.
class FakeComposeChats final : public ComposeChats {
 public:
  core::ValueNotifier<Ids>& composeChatIds() override { return ids; }
  QCoro::Task<> updateComposeChats() override {
    // `stored` is what exists and `ids` what the page has been told; the two differ while a new
    // chat waits to be published.
    ids.set(stored);
    co_return;
  }
  QCoro::Task<qint64> createNewComposeChat(std::vector<core::ParticipantEntity>) override {
    const qint64 id = nextId++;
    // New chats go to the front. With `publishAtOnce` off, the caller gets an id that `ids`
    // doesn't list until `publish` or another update runs.
    stored.insert(stored.begin(), id);
    if (publishAtOnce) ids.set(stored);
    co_return id;
  }
  QCoro::Task<> deleteComposeChat(qint64 id) override {
    std::erase(stored, id);
    // Published whatever `publishAtOnce` says, so a deletion also reveals chats that were still
    // waiting.
    ids.set(stored);
    co_return;
  }
  DialogPtr makeComposeDialog(qint64 id) override {
    return module.makeDialog(QString::number(id), QStringLiteral("New Message"));
  }
  void publish() { ids.set(stored); }

  core::ValueNotifier<Ids> ids;
  std::vector<qint64> stored;
  qint64 nextId = 1;
  bool publishAtOnce = true;
  lumra::testing::FakeChatModule module{core::MessengerId::unknown};
};

// The chats page over the palette's registry and three fake messengers, in a shown window.
class ChatsPageFixture : public CommandFixture {
 protected:
  ChatsPageFixture()
      : CommandFixture({core::MessengerId::imessage, core::MessengerId::whatsapp,
                        core::MessengerId::telegram}) {}
  ~ChatsPageFixture() override {
    // The window goes first, because its view works on services built over `important`.
    window.reset();
    important.reset();
  }

  // Starts the modules and shows the page in a 1200 by 800 window.
  void showPage() {
    important = std::make_unique<features::ImportantSplitInboxRepository>(
        *aggregator, std::make_unique<features::ImportantSplitInboxSqliteDs>(*db, preferences));
    lastSearchedChats = std::make_unique<features::LastSearchedChatsRepository>(
        std::make_unique<features::LastSearchedChatsSqliteDs>(*db));
    startModules();
    // Loaded first, so that no late load pages the list anew under a test's keys.
    waitUntil([&] {
      return splitInboxes->splitInboxes().data() && splitInboxes->splitInboxChats().data();
    });
    // The patterns are fixed rather than taken from the system, so shown dates don't vary with its
    // locale. Commands sent to the command bar are only recorded in `opened`. `update` is read
    // here once, so a later change has no effect.
    services = std::make_unique<ChatsPageServices>(ChatsPageServices{
        .aggregator = *aggregator,
        .appEvents = appEvents,
        .analytics = *analytics,
        .splitInboxes = *splitInboxes,
        .importantSplitInbox = *important,
        .onboarding = onboarding,
        .lastSearchedChats = *lastSearchedChats,
        .windowChrome = chrome,
        .datePatterns = {.shortDate = "MMM d", .time = "h:mm a"},
        .update = update,
        .commandBar = &registry(),
        .notificationFilter = &notificationFilter,
        .compose = &compose,
        .openCommandBar = [this](BarCommand* command) { opened.push_back(command); },
    });
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new ChatsView(*services, window.get());
    layout->addWidget(view);
    window->show();
    window->activateWindow();
    // Key tests need an active window: without one Qt reports no focus widget, and `hasFocus` is
    // false.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // A key typed where the keyboard focus is.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    // With nothing focused, the key goes to the page itself.
    QTest::keyClick(target ? target : view, key, modifiers);
  }

  ChatsViewState& state() { return view->state(); }
  const DialogList& rows() { return state().chats().filteredChats(); }
  DialogPtr focused() { return state().focusing().focusedDialog().value(); }
  void select(ChatsTabFilter tab) { await(state().splitInboxes().selectFilterTab(std::move(tab))); }
  ChatsTabFilter selected() { return state().splitInboxes().selectedFilterTab().value(); }

  // Chats of one messenger, newest first: `people` persons then `groups` groups.
  void seed(lumra::testing::FakeChatModule& module, int people, int groups) {
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < people + groups; ++i) {
      const bool group = i >= people;
      // The index runs on from persons to groups: 3 people and 2 groups give "person0" to
      // "person2", then "group3" and "group4".
      const QString name = (group ? "group" : "person") + QString::number(i);
      auto dialog = module.makeDialog(name, name, group ? core::DialogType::group
                                                        : core::DialogType::user);
      // The preview's time dates the chat: one minute ago for the first, and a minute earlier for
      // each one after it.
      dialog->setLastMessagePreview(std::make_shared<core::LastMessagePreview>(
          module.id("m" + name), now.addSecs(-60 * (i + 1)), "hello"));
      // Handed over when the module starts, so seeding belongs before `showPage`.
      module.dialogsOnInit.push_back(dialog);
    }
  }

  core::OnboardingRepository onboarding{preferences};
  platform::RecordedWindowChrome chrome;
  FakeComposeChats compose;
  std::unique_ptr<features::ImportantSplitInboxRepository> important;
  std::unique_ptr<features::LastSearchedChatsRepository> lastSearchedChats;
  std::unique_ptr<ChatsPageServices> services;
  // Set before `showPage` for the update banner.
  core::UpdateRepository* update = nullptr;
  std::vector<BarCommand*> opened;
  std::unique_ptr<QWidget> window;
  // Owned by `window` as its child widget, so it dangles once the window is reset.
  ChatsView* view = nullptr;
};

}  // namespace lumra::inbox::test
