// The local run as scripts/run starts it, all three messengers over their stand-ins: the fake
// backend, iMessage over a fixture Messages database, Telegram over the scripted TDLib and
// WhatsApp over the fake page in the headless browser. Reports the resident memory and the heap
// in use once the chats of all three are listed and the app idles, again after ten chats
// were opened from the chat list with the arrow key, and again after each messenger's long chat
// was paged back to its first message and closed.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/app.h"
#include "app/lumra_main.h"
#include "app/root_dependency.h"
#include "app/root_view.h"
#include "bench/process_memory.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/message_text.h"
#include "core/routing/app_routes.h"
#include "core/start/google_sign_in_button.h"
#include "core/utils/allocator_arenas.h"
#include "imessage/utils/imessage_utils.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "inbox/quick_setup/imessage_quick_setup_view.h"
#include "inbox/quick_setup/permission_card.h"
#include "inbox/quick_setup/quick_setup_view.h"
#include "platform/url_opener/local_browser_url_opener.h"
#include "platform/url_opener/recording_url_opener.h"
#include "platform/window/window_chrome.h"
#include "testing/fake_osascript/fake_osascript.h"
#include "testing/fake_tdjson/scripted_account.h"
#include "testing/local_run/local_run_messages.h"
#include "testing/local_run/local_run_modules.h"
#include "testing/local_run/whatsapp_account.h"
#include "testing/messages_fixture/lifelike_chats.h"

namespace {

using lumra::bench::heapMegabytes;
using lumra::bench::pumpFor;
using lumra::bench::residentMegabytes;

using namespace std::chrono_literals;
using lumra::core::MessengerId;

constexpr int kOpenedChats = 10;
// Long enough for the background work of a start or of an opened chat to settle.
constexpr int kSettleMs = 3000;
constexpr int kChatSettleMs = 1500;
constexpr int kQuitDeadlineMs = 60000;
// What the long chats may leave behind once closed.
constexpr double kClosedLongChatsBudgetMb = 20;

// Many of the app's widgets carry no meta-object of their own, so they are found by their type.
template <typename T>
T* find(QWidget& parent) {
  for (auto* child : parent.findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) return typed;
  return nullptr;
}

void waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline,
             const char* what) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > deadline.count()) throw std::runtime_error(std::string("no ") + what);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// The fake backend in a process of its own, as scripts/run starts it, so that its memory is
// not counted as the app's.
struct Backend {
  QProcess process;
  QByteArray url;

  Backend() {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(LUMRA_FAKE_BACKEND), {});
    if (!process.waitForReadyRead(60000))
      throw std::runtime_error("the fake backend did not start");
    url = process.readLine().trimmed();
  }
  ~Backend() {
    process.terminate();
    process.waitForFinished();
  }
};

// The program's folders and stand-ins, set up as scripts/run does.
struct Stage {
  QTemporaryDir dir;
  Backend backend;

  Stage() {
    const auto file = [this](const QString& name) { return dir.filePath(name); };
    QFile example(QStringLiteral(LUMRA_SOURCE_DIR "/app/env.example"));
    QFile env(file(".env"));
    if (!example.open(QIODevice::ReadOnly) || !env.open(QIODevice::WriteOnly))
      throw std::runtime_error("cannot write .env");
    env.write(example.readAll().replace("@FAKE_BACKEND@", backend.url));
    env.close();
    qputenv("LUMRA_ENV_FILE", file(".env").toUtf8());
    qputenv("XDG_DATA_HOME", file("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", file("config").toUtf8());
    qputenv("XDG_CACHE_HOME", file("cache").toUtf8());
    qputenv("LUMRA_LAUNCH_AGENTS_HOME", file("home").toUtf8());
    qputenv("LUMRA_LAUNCHCTL", "true");
    const QString database = lumra::testing::useLocalRunMessages(file("home"));
    qputenv(lumra::imessage::IMessageUtils::kOsascriptVariable, LUMRA_FAKE_OSASCRIPT);
    qputenv(lumra::testing::FakeOsascript::kDatabaseVariable, database.toUtf8());
  }
};

struct Run {
  Stage stage;
  std::unique_ptr<lumra::app::LumraWindow> lumra;
  double idleMegabytes = 0;
  double idleHeapMegabytes = 0;
  double openedMegabytes = 0;
  double openedHeapMegabytes = 0;
  double pagedClosedMegabytes = 0;
  double pagedClosedHeapMegabytes = 0;
  std::map<MessengerId, int> opened;
  // Why the run stopped short, if it did.
  std::string error;

  QWidget& window() { return lumra->window(); }
  lumra::app::App& app() { return *find<lumra::app::App>(window()); }
  lumra::core::ChatModulesAggregator& aggregator() {
    return *lumra::app::root(&find<lumra::app::RootView>(window())->scope()).chatModulesAggregator;
  }
  lumra::inbox::ChatsView& chats() { return *find<lumra::inbox::ChatsView>(window()); }

  Run() {
    const auto seed = lumra::testing::loadSeed(lumra::testing::defaultSeedPath());
    lumra = std::make_unique<lumra::app::LumraWindow>(
        lumra::testing::localRunModules(
            seed, lumra::testing::LocalTelegram{.library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH)},
            std::make_shared<lumra::testing::LocalWhatsapp>(seed, 0ms)),
        std::make_unique<lumra::platform::RecordedWindowChrome>(),
        [](lumra::core::ChannelMessenger& channels) {
          auto platform = lumra::core::BasePlatform::system(channels);
          // The sign-in page is loaded here; other addresses would leave the machine.
          platform.urlOpener = std::make_unique<lumra::platform::RecordingUrlOpener>();
          platform.signInUrlOpener = std::make_unique<lumra::platform::LocalBrowserUrlOpener>(
              std::make_unique<lumra::platform::RecordingUrlOpener>());
          return platform;
        });
    lumra->window().showWhenReady();
    try {
      measure(seed);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }

  void measure(const std::vector<lumra::testing::SeedDialog>& seed) {
    waitFor([&] { return find<lumra::app::App>(window()) && window().isVisible(); }, 60s, "window");
    signIn();
    waitUntilListed(seed);
    pumpFor(kSettleMs);
    idleMegabytes = residentMegabytes();
    idleHeapMegabytes = heapMegabytes();
    openChats();
    pumpFor(kSettleMs);
    openedMegabytes = residentMegabytes();
    openedHeapMegabytes = heapMegabytes();
    for (const auto& [messenger, title] : longChats(seed)) pageBackAndClose(messenger, title);
    pumpFor(kSettleMs);
    pagedClosedMegabytes = residentMegabytes();
    pagedClosedHeapMegabytes = heapMegabytes();
  }

  // The first sign-in, granting the Messages folder in the quick setup.
  void signIn() {
    waitFor([&] { return find<lumra::core::GoogleSignInButton>(window()) != nullptr; }, 60s,
            "sign-in button");
    find<lumra::core::GoogleSignInButton>(window())->click();
    waitFor([&] { return find<lumra::inbox::ImessageQuickSetupView>(window()) != nullptr; }, 60s,
            "quick setup");
    auto* folder = find<lumra::inbox::ImessageQuickSetupView>(window())->cards().at(1);
    folder->click();
    waitFor([&] { return folder->granted(); }, 60s, "Messages folder");
    for (auto* button :
         find<lumra::inbox::QuickSetupView>(window())->findChildren<QAbstractButton*>())
      if (button->text() == "Start using Lumra") button->click();
    namespace routes = lumra::core::routing;
    waitFor([&] { return app().router().currentChild() == routes::kChatsRoute; }, 60s, "chats");
  }

  // Until every messenger's chats are listed: WhatsApp's and Telegram's all of the seed's.
  void waitUntilListed(const std::vector<lumra::testing::SeedDialog>& seed) {
    const auto count = [](const auto& dialogs, MessengerId messenger) {
      return std::ranges::count_if(
          dialogs, [messenger](const auto& dialog) { return dialog->messengerId() == messenger; });
    };
    waitFor(
        [&] {
          const auto& merged = aggregator().dialogs().value();
          if (!merged) return false;
          for (const auto messenger : {MessengerId::whatsapp, MessengerId::telegram}) {
            const auto seeded =
                std::ranges::count(seed, messenger, &lumra::testing::SeedDialog::messenger);
            if (count(*merged, messenger) < seeded) return false;
          }
          return count(*merged, MessengerId::imessage) > 0;
        },
        180s, "chats of all three messengers");
  }

  static std::vector<std::pair<MessengerId, QString>> longChats(
      const std::vector<lumra::testing::SeedDialog>& seed) {
    std::vector<lumra::testing::SeedDialog> telegram;
    std::ranges::copy_if(seed, std::back_inserter(telegram), [](const auto& dialog) {
      return dialog.messenger == MessengerId::telegram;
    });
    return {{MessengerId::imessage,
             QString::fromStdString(lumra::testing::localRunLongChatPerson().name)},
            {MessengerId::whatsapp, QStringLiteral("Felix Keller")},
            {MessengerId::telegram, telegram.at(lumra::testing::kScriptedLongChatIndex).title}};
  }

  lumra::conversation::MessageListView* messageList() {
    auto* pane = chats().chatPane();
    return pane ? find<lumra::conversation::MessageListView>(*pane) : nullptr;
  }

  // Opens the chat, scrolls its list to the top until its first message shows, then opens
  // another chat in its place.
  void pageBackAndClose(MessengerId messenger, const QString& title) {
    const auto& dialogs = *aggregator().dialogs().value();
    const auto chat = std::ranges::find_if(dialogs, [&](const auto& dialog) {
      return dialog->messengerId() == messenger && dialog->primaryInfo()->title() == title;
    });
    if (chat == dialogs.end()) throw std::runtime_error("no long chat");
    const auto id = (*chat)->id();
    auto& focusing = chats().state().focusing();
    focusing.focusChatById(id);
    waitFor([&] { return messageList() && messageList()->isVisible(); }, 30s, "long chat");
    const auto first = [&] {
      for (auto* text :
           messageList()->viewport()->findChildren<lumra::conversation::MessageText*>())
        if (text->messageText().endsWith(" (1)")) return true;
      return false;
    };
    while (!first()) {
      messageList()->verticalScrollBar()->setValue(0);
      waitFor([&] { return messageList()->isIdle(); }, 180s, "older page");
    }
    QPointer<lumra::conversation::MessageListView> closed = messageList();
    const auto other = std::ranges::find_if(
        dialogs, [&](const auto& dialog) { return dialog->id() != id; });
    focusing.focusChatById((*other)->id());
    waitFor([&] { return !closed; }, 30s, "closed long chat");
  }

  // From the top of everyone's chats, each arrow key opens the next chat in the chat page.
  void openChats() {
    QCoro::waitFor(
        chats().state().splitInboxes().selectFilterTab(lumra::inbox::ChatsTabFilterPersonal{}));
    window().activateWindow();
    if (!QTest::qWaitForWindowActive(&window())) throw std::runtime_error("no active window");
    auto& focusing = chats().state().focusing();
    for (int i = 0; i < kOpenedChats; ++i) {
      QTest::keyClick(window().windowHandle(), Qt::Key_Down);
      waitFor([&] { return focusing.focusedTileIndex() == i && chats().chatPane(); }, 30s,
              "opened chat");
      ++opened[focusing.focusedDialog().value()->messengerId()];
      pumpFor(kChatSettleMs);
    }
  }
};

Run& run() {
  static Run started;
  return started;
}

// The run, or none when it stopped short: the case then says why.
Run* measured(benchmark::State& state) {
  auto& shown = run();
  if (shown.error.empty()) return &shown;
  state.SkipWithError(shown.error.c_str());
  return nullptr;
}

void BM_IdleAndTenChatsOpened(benchmark::State& state) {
  auto* finished = measured(state);
  if (!finished) return;
  auto& shown = *finished;
  for (auto _ : state) benchmark::DoNotOptimize(shown.idleMegabytes);
  state.counters["idle_rss_mb"] = shown.idleMegabytes;
  state.counters["idle_heap_mb"] = shown.idleHeapMegabytes;
  state.counters["opened_rss_mb"] = shown.openedMegabytes;
  state.counters["opened_heap_mb"] = shown.openedHeapMegabytes;
  state.counters["opened_imessage"] = shown.opened[MessengerId::imessage];
  state.counters["opened_telegram"] = shown.opened[MessengerId::telegram];
  state.counters["opened_whatsapp"] = shown.opened[MessengerId::whatsapp];
}
BENCHMARK(BM_IdleAndTenChatsOpened)->Iterations(1);

// The three long chats paged back to their first message and closed, after the ten chats above.
void BM_LongChatsPagedBackAndClosed(benchmark::State& state) {
  auto* finished = measured(state);
  if (!finished) return;
  auto& shown = *finished;
  for (auto _ : state) benchmark::DoNotOptimize(shown.pagedClosedMegabytes);
  state.counters["before_rss_mb"] = shown.openedMegabytes;
  state.counters["after_rss_mb"] = shown.pagedClosedMegabytes;
  state.counters["before_heap_mb"] = shown.openedHeapMegabytes;
  state.counters["after_heap_mb"] = shown.pagedClosedHeapMegabytes;
  if (shown.pagedClosedMegabytes > shown.openedMegabytes + kClosedLongChatsBudgetMb) {
    const auto overBudget = QString("the closed long chats hold more than their budget: %1 MB "
                                    "resident before, %2 MB after (heap %3 MB, %4 MB)")
                                .arg(shown.openedMegabytes, 0, 'f', 1)
                                .arg(shown.pagedClosedMegabytes, 0, 'f', 1)
                                .arg(shown.openedHeapMegabytes, 0, 'f', 1)
                                .arg(shown.pagedClosedHeapMegabytes, 0, 'f', 1)
                                .toStdString();
    state.SkipWithError(overBudget.c_str());
  }
}
BENCHMARK(BM_LongChatsPagedBackAndClosed)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // As the program starts.
  lumra::core::limitAllocatorArenas();
  lumra::core::fixAllocatorMapThreshold();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  run();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Closed as a user closes it: the app quits once its modules, the browser too, have ended.
  QTimer::singleShot(0, &run().window(), [] { run().window().close(); });
  QTimer::singleShot(kQuitDeadlineMs, [] { QCoreApplication::exit(1); });
  const int code = QApplication::exec();
  run().lumra.reset();
  return code;
}
