// A WhatsApp chat view over the real module: opening a chat of 5,000 loaded messages against
// one of 20, from building the page to its newest message's row painted; a new message arriving
// in each until its row stands at the bottom; and paging a chat back to its first message while
// the fake web client hands out older history in batches after a delay, also in a chat whose
// partner's contact the web client cannot give.
// Run it in a network namespace with only loopback: it starts Chromium.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

#include "bench/executed_time.h"
#include "bench/thread_time.h"
#include "bench/whatsapp/signed_in_module.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "core/clipboard/clipboard_repository.h"
#include "core/fire_and_forget.h"
#include "core/settings/app_settings_repository.h"
#include "core/settings/sidebar_repository.h"
#include "core/ui/network_image_cache.h"
#include "features/notes/notes_sqlite_ds.h"
#include "features/reminders/reminders_sqlite_ds.h"
#include "platform/qt_clipboard_pasteboard.h"
#include "platform/spell_checker/hunspell_spell_checker.h"
#include "platform/url_opener/recording_url_opener.h"
#include "whatsapp/chat/whatsapp_chat_page.h"
#include "whatsapp/chat/whatsapp_chat_view.h"
#include "whatsapp/chat/whatsapp_message_rows.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace {

using namespace lumra;
using bench::SignedInModule;
using bench::waitFor;
using nlohmann::json;

constexpr int kLong = 5000;
constexpr int kShort = 20;
constexpr auto kLongChat = "4915100000001@c.us";
constexpr auto kShortChat = "4915100000002@c.us";
// Long too, with a partner whose contact the web client refuses.
constexpr auto kRefusedChat = "4915100000003@c.us";
// Older history comes this many messages at a time, each batch after this delay.
constexpr int kBatch = 50;
constexpr int kBatchDelayMs = 5;

json account() {
  json shortChat = json::array();
  for (int i = 0; i < kShort; ++i)
    shortChat.push_back({{"id", "S" + std::to_string(i)},
                         {"body", "Message " + std::to_string(i)},
                         {"t", 1'700'000'000 + i}});
  return {
      {"me", bench::kMe},
      {"chats",
       json::array(
           {{{"id", kLongChat},
             {"title", "Long"},
             {"messages", json::array({{{"id", "L0"}, {"body", "Newest"}, {"t", 1'700'000'000}}})}},
            {{"id", kShortChat}, {"title", "Short"}, {"messages", shortChat}},
            {{"id", kRefusedChat},
             {"title", "Refused"},
             {"messages",
              json::array({{{"id", "R0"}, {"body", "Newest"}, {"t", 1'700'000'000}}})}}})}};
}

// The module with the conversation screens' services a chat page reads.
struct ChatScene {
  SignedInModule module{account(), 3};
  QSettings preferences{module.folder() + "/scene.ini", QSettings::IniFormat};
  core::AppEventsRepository events;
  platform::QtClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  core::ClipboardRepository clipboard{pasteboard};
  core::SidebarRepository sidebar{preferences, module.analytics()};
  core::AppSettingsRepository appSettings{preferences, module.analytics()};
  core::SystemClock clock;
  features::NotesRepository notes{std::make_unique<features::NotesSqliteDs>(module.database()),
                                  module.analytics(), clock};
  features::RemindersRepository reminders{
      module.analytics(), std::make_unique<features::RemindersSqliteDs>(module.database()), clock};
  inbox::InitialCommandDataRepository initialCommandData;
  conversation::ChatPageRegistry chatPages;
  platform::HunspellSpellChecker spellChecker;
  conversation::MacSpellCheckService spellCheck{spellChecker};
  core::FutureNotifier<std::optional<core::UserEntity>> user;
  core::ui::NetworkImageCache images{module.folder() + "/images"};
  platform::RecordingUrlOpener opener;
  conversation::MessageRowServices rows{.appEvents = events,
                                        .aggregator = *module.aggregator,
                                        .participants = module.people(),
                                        .user = user,
                                        .images = images,
                                        .urlOpener = opener,
                                        .timePattern = "h:mm AP"};
  conversation::ConversationServices conversation{
      .aggregator = *module.aggregator,
      .appEvents = events,
      .analytics = module.analytics(),
      .clipboard = clipboard,
      .sidebar = sidebar,
      .participants = module.people(),
      .groups = module.groups(),
      .notes = notes,
      .reminders = reminders,
      .initialCommandData = initialCommandData,
      .chatPages = chatPages,
      .appSettings = appSettings,
      .spellCheck = spellCheck,
      .messageRows = rows,
      .openCommandBar = [](inbox::BarCommand&) -> QCoro::Task<> { co_return; },
      .is24HourFormat = [] { return false; },
      .clock = clock,
      .datePatterns = core::DatePatterns::fromLocale(QLocale::c()),
      .applicationSupportDirectory = module.folder(),
      .pickImage = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
  };
  whatsapp::WhatsappChatServices services{conversation, module.drafts()};

  ChatScene() {
    for (const char* chat : {kLongChat, kRefusedChat})
      QCoro::waitFor(module.module->client()->evaluate(
          "(chat, count, batch, delay) => window.fake.addHistory({chat, count, batch, delay})",
          json::array({chat, kLong - 1, kBatch, kBatchDelayMs})));
    QCoro::waitFor(module.module->client()->evaluate("(id) => window.fake.refuseContact(id)",
                                                     json::array({kRefusedChat})));
  }

  whatsapp::WaChatMessagesState& messagesOf(const char* chat) {
    return module.dialogs()
        .getCachedDialogById(whatsapp::toObjectId(whatsapp::WidModel::fromSerialized(chat)))
        ->messagesState();
  }
  // Every message of the chat in its list, as after paging back to the first.
  void loadAll(const char* chat) {
    auto& messages = messagesOf(chat);
    while (messages.nextPageKey()) {
      messages.requestNextPage();
      waitFor([&] { return !messages.isLoading(); });
      if (messages.error()) throw std::runtime_error("a page failed to load");
    }
  }

  // The chat's page in a window, shown; the caller deletes the window.
  QWidget* open(const char* chat, whatsapp::WhatsappChatView** view) {
    auto* window = new QWidget;
    window->resize(760, 900);
    auto* page = new whatsapp::WhatsappChatPage(
        services, whatsapp::toObjectId(whatsapp::WidModel::fromSerialized(chat)).value(), true,
        nullptr, window);
    page->resize(window->size());
    window->show();
    *view = &page->view();
    return window;
  }
};

ChatScene* scene = nullptr;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double mean(const std::vector<double>& values, size_t from, size_t count) {
  return std::accumulate(values.begin() + long(from), values.begin() + long(from + count), 0.0) /
         double(count);
}

// Scrolls to the top until the first message is in, timing each page from its request until
// the list holds its rows (the view hands them over on the turn after the page came): on the
// wall clock, and in the GUI thread's own and executed time, which waiting for the web client
// and a stalled core do not count. Arg 1 pages the chat whose partner's contact is refused.
void BM_PageBackToTheFirstMessage(benchmark::State& state) {
  const char* chat = state.range(0) ? kRefusedChat : kLongChat;
  const bench::ExecutedTime executed;
  for (auto _ : state) {
    // From the newest page, as a chat whose history was never paged.
    scene->messagesOf(chat).reset(std::nullopt);
    whatsapp::WhatsappChatView* view = nullptr;
    std::unique_ptr<QWidget> window(scene->open(chat, &view));
    auto& messages = view->wm().messagesState();
    waitFor([&] { return !messages.isLoading() && !messages.items().empty(); });
    struct Page {
      double wallMs, threadMs, executedMs;
    };
    std::vector<Page> pages;
    QElapsedTimer page;
    double threadStart = 0, executedStart = 0;
    bool loading = false;
    auto subscription = messages.listen([&] {
      if (messages.isLoading() && !loading) {
        page.start();
        threadStart = bench::threadMs();
        executedStart = executed.ms();
      } else if (!messages.isLoading() && loading) {
        // Queued behind the view's own update of the list, which it makes on the next turn.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
              pages.push_back({double(page.nsecsElapsed()) / 1e6, bench::threadMs() - threadStart,
                               executed.ms() - executedStart});
            },
            Qt::QueuedConnection);
      }
      loading = messages.isLoading();
    });
    // Waits for events instead of spinning, so the thread's time is the pages' own; the timer
    // only bounds a wait.
    QTimer wake;
    wake.start(20);
    while (messages.nextPageKey()) {
      if (messages.error()) throw std::runtime_error("a page failed to load");
      view->messageList().verticalScrollBar()->setValue(0);
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    const auto figure = [&](double Page::*field) {
      std::vector<double> values;
      for (const auto& p : pages) values.push_back(p.*field);
      return values;
    };
    const auto wall = figure(&Page::wallMs), thread = figure(&Page::threadMs),
               held = figure(&Page::executedMs);
    state.counters["messages"] = double(messages.items().size());
    state.counters["list_items"] = double(view->messageList().layout().count());
    state.counters["pages"] = double(pages.size());
    state.counters["median_page_ms"] = median(wall);
    state.counters["slowest_page_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["first50_ms"] = mean(wall, 0, 50);
    state.counters["last50_ms"] = mean(wall, wall.size() - 50, 50);
    state.counters["median_page_thread_ms"] = median(thread);
    state.counters["slowest_page_thread_ms"] = *std::max_element(thread.begin(), thread.end());
    state.counters["median_page_executed_ms"] = executed.available() ? median(held) : -1;
    state.counters["slowest_page_executed_ms"] =
        executed.available() ? *std::max_element(held.begin(), held.end()) : -1;
  }
  state.SetLabel(state.range(0) ? "contact refused" : "contact known");
}
BENCHMARK(BM_PageBackToTheFirstMessage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

const char* chatOf(const benchmark::State& state) {
  return state.range(0) == kLong ? kLongChat : kShortChat;
}

// The row of the chat's newest message, once it is built and shown.
QWidget* newestRow(whatsapp::WhatsappChatView& view) {
  const auto& items = view.wm().messagesState().items();
  if (items.empty()) return nullptr;
  QWidget* row = view.messageList().rowOf(whatsapp::messageKey(items.front()->message().id));
  return row && row->isVisible() ? row : nullptr;
}

// From building the page to its newest message's row painted; every message of the chat is
// loaded before, so the page shows them without asking the web client.
void BM_OpenChat(benchmark::State& state) {
  const char* chat = chatOf(state);
  scene->loadAll(chat);
  size_t loaded = 0;
  std::vector<double> thread;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double threadStart = bench::threadMs();
    whatsapp::WhatsappChatView* view = nullptr;
    std::unique_ptr<QWidget> window(scene->open(chat, &view));
    waitFor([&] { return newestRow(*view) != nullptr; });
    window->repaint();
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    thread.push_back(bench::threadMs() - threadStart);
    loaded = view->wm().messagesState().items().size();
  }
  state.counters["messages"] = double(loaded);
  state.counters["median_thread_ms"] = median(thread);
}
BENCHMARK(BM_OpenChat)
    ->Arg(kShort)
    ->Arg(kLong)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

QCoro::Task<> receive(whatsapp::WhatsappClient& client, std::string chat, std::string id) {
  // Named: g++ 12 mishandles temporaries built inside a co_await expression.
  const QString script =
      QStringLiteral("(chat, id) => window.fake.addMessage({chat, id, body: id})");
  auto adding = client.evaluate(script, json::array({chat, id}));
  co_await std::move(adding);
}

// A message the web client receives in an open chat, from the page adding it until its row
// stands at the bottom of the list.
void BM_NewMessageRow(benchmark::State& state) {
  const char* chat = chatOf(state);
  scene->loadAll(chat);
  whatsapp::WhatsappChatView* view = nullptr;
  std::unique_ptr<QWidget> window(scene->open(chat, &view));
  waitFor([&] { return newestRow(*view) != nullptr; });
  auto& list = view->messageList();
  int sent = 0;
  for (auto _ : state) {
    const std::string id = "N" + std::to_string(state.range(0)) + "-" + std::to_string(++sent);
    const QString key = QString::fromStdString("false_" + std::string(chat) + "_" + id);
    QElapsedTimer timer;
    timer.start();
    core::fireAndForget(receive(*scene->module.module->client(), chat, id), "bench: a new message");
    waitFor([&] {
      QWidget* row = list.rowOf(key);
      return row && row->isVisible() && list.isAtBottom();
    });
    window->repaint();
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_NewMessageRow)
    ->Arg(kShort)
    ->Arg(kLong)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A failed case, or a scene that failed to set up, throws: the scene still goes, and its
  // module ends the browser it started.
  int result = 0;
  std::unique_ptr<ChatScene> owned;
  try {
    owned = std::make_unique<ChatScene>();
    scene = owned.get();
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "A case failed: %s\n", error.what());
    result = 1;
  }
  benchmark::Shutdown();
  return result;
}
