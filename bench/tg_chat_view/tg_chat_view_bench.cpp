// The Telegram chat view over the real module and the scripted TDLib, in one run, as ratios:
// opening a chat of 10,000 messages of history up to its first page painted against one of 20;
// scrolling the large chat from its newest message to its oldest, every page timed from its
// request until the list holds it, the last 50 pages against the first 50, with the frames'
// times and the heap the loaded chat and its message states take; one viewport repaint with
// 10,000 loaded against 200; a message arriving with 10,000 loaded against 20, until its row
// stands at the bottom.
// A ratio is within its limit while its ratio_over_limit counter is at most 1.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>

#include "bench/executed_time.h"
#include "bench/thread_time.h"
#include "conversation/chat/conversation_services.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/backend/backend_client.h"
#include "core/clipboard/clipboard_repository.h"
#include "core/db/app_database.h"
#include "core/events/send_later_mode_hand_off.h"
#include "core/ids/telegram_object_id.h"
#include "core/l10n/app_localization.h"
#include "core/settings/app_settings_repository.h"
#include "core/settings/sidebar_repository.h"
#include "core/ui/network_image_cache.h"
#include "features/chat_suggestions/chat_suggestions_lds_sqlite.h"
#include "features/chat_suggestions/chat_suggestions_rds.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/groups/groups_repository.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notes/notes_sqlite_ds.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/reminders/reminders_sqlite_ds.h"
#include "platform/qt_clipboard_pasteboard.h"
#include "platform/spell_checker/hunspell_spell_checker.h"
#include "platform/url_opener/recording_url_opener.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/accounts/tdlib_user_manager.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram/module/chat/telegram_chat_page.h"
#include "telegram/module/chat/telegram_chat_view.h"
#include "telegram/module/dialogs/tg_dialogs_repository.h"
#include "telegram/module/participants/tg_participants_repository.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram/module/tg_chat_module.h"
#include "testing/fake_tdjson/placeholder_parameters.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace {

using namespace lumra;
using bench::ExecutedTime;
using bench::threadMs;
using nlohmann::json;

constexpr std::int64_t kMe = 1000;
// Private chats, each with its person of the same id.
constexpr std::int64_t kLongChat = 2001;
constexpr std::int64_t kShortChat = 2002;
constexpr std::int64_t kMidChat = 2003;
constexpr int kLong = 10'000;
constexpr int kShort = 20;
constexpr int kMid = 200;
// Messages the other side sends to each chat while the bench runs, each deleted again.
constexpr int kIncoming = 40;
constexpr int kScrollStep = 90;  // pixels a frame: a brisk fling
constexpr int kWidth = 760;
constexpr int kHeight = 900;

constexpr double kOpenLimit = 1.25;
constexpr double kPagesLimit = 1.5;
constexpr double kRepaintLimit = 1.5;
constexpr double kIncomingLimit = 1.5;

// Message ids as Telegram gives them to a chat's server messages.
std::int64_t messageId(int number) { return std::int64_t(number) << 20; }

const std::int64_t kNow = QDateTime::currentSecsSinceEpoch();

// The chat's `number`th message (1 the oldest of `count`): ten minutes apart up to now, a new
// day every 144 messages; senders take turns in runs of three; texts of one to a few lines.
json textMessage(std::int64_t chatId, int number, int count) {
  static const char* const kTexts[] = {
      "ok",
      "Sounds good, see you there.",
      "Did you see the forecast for the weekend? Rain on Saturday, but Sunday looks clear "
      "enough for the ridge walk if we start early.",
      "Running late, ten minutes.",
      "I booked the table for seven. They only had the one by the window, hope that is fine.",
      "Thanks!",
      "Here is the list: tent, stove, two maps, the first-aid kit, head torches, and enough "
      "water for the first day. I will bring the food.\nAnything I forgot?",
  };
  const std::int64_t sender = (number / 3) % 2 ? kMe : chatId;
  return {{"@type", "message"},
          {"id", messageId(number)},
          {"chat_id", chatId},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", sender}}},
          {"is_outgoing", sender == kMe},
          {"date", kNow - std::int64_t(count + kIncoming - number) * 600},
          {"content",
           {{"@type", "messageText"},
            {"text",
             {{"@type", "formattedText"},
              {"text", std::to_string(number) + ". " + kTexts[number % std::size(kTexts)]},
              {"entities", json::array()}}}}}};
}

json user(std::int64_t id, const char* first, const char* last) {
  return {{"@type", "user"},
          {"id", id},
          {"first_name", first},
          {"last_name", last},
          {"phone_number", "1555000" + std::to_string(id)},
          {"is_contact", id != kMe},
          {"type", {{"@type", "userTypeRegular"}}}};
}

json chatOf(std::int64_t id, const char* title, int count) {
  return {{"@type", "chat"},
          {"id", id},
          {"type", {{"@type", "chatTypePrivate"}, {"user_id", id}}},
          {"title", title},
          {"positions", json::array()},
          {"last_message", textMessage(id, count, count)},
          {"unread_count", 0},
          {"last_read_inbox_message_id", messageId(count)},
          {"last_read_outbox_message_id", messageId(count)},
          {"unread_mention_count", 0},
          {"notification_settings",
           {{"@type", "chatNotificationSettings"}, {"use_default_mute_for", true}, {"mute_for", 0}}},
          {"permissions", {{"@type", "chatPermissions"}, {"can_send_basic_messages", true}}}};
}

json lastMessageUpdate(const json& message, int order) {
  return {{"@type", "updateChatLastMessage"},
          {"chat_id", message["chat_id"]},
          {"last_message", message},
          {"positions",
           {{{"@type", "chatPosition"},
             {"list", {{"@type", "chatListMain"}}},
             {"order", std::to_string(kNow * 1000 + order)},
             {"is_pinned", false}}}}};
}

QByteArray scriptFile(const char* name) {
  QFile file(QStringLiteral(LUMRA_FAKE_TDJSON_SCRIPTS "/%1.jsonl").arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("no script ") + name);
  return file.readAll() + "\n";
}

// A signed-in account with three private chats of `kLong`, `kShort` and `kMid` messages, paged
// as TDLib pages them, and for each chat `kIncoming` messages from the other side: the library
// sends one when asked for {"@type": "incomingMessage", "chat_id", "number"} and deletes it
// again for "deleteIncoming" (requests only this bench makes).
std::string script() {
  struct Chat {
    std::int64_t id;
    const char* first;
    const char* last;
    int count;
  };
  const Chat chats[] = {{kLongChat, "Ann", "Long", kLong},
                        {kShortChat, "Bo", "Short", kShort},
                        {kMidChat, "Cy", "Middle", kMid}};
  std::string out = (scriptFile("common") + scriptFile("signed_in")).toStdString();
  const auto line = [&out](const json& rule) { out += rule.dump() + "\n"; };
  const auto answer = [&line](json on, json answer) {
    line({{"on", std::move(on)}, {"answer", std::move(answer)}, {"repeat", true}});
  };
  answer({{"@type", "getMe"}}, user(kMe, "Ada", "Lind"));
  json loaded = json::array({{{"@type", "updateOption"},
                              {"name", "my_id"},
                              {"value", {{"@type", "optionValueInteger"}, {"value", kMe}}}},
                             {{"@type", "updateUser"}, {"user", user(kMe, "Ada", "Lind")}}});
  int order = 0;
  for (const Chat& chat : chats) {
    json listed = chatOf(chat.id, chat.first, chat.count);
    listed.erase("last_message");
    loaded.push_back({{"@type", "updateUser"}, {"user", user(chat.id, chat.first, chat.last)}});
    loaded.push_back({{"@type", "updateNewChat"}, {"chat", listed}});
    loaded.push_back({{"@type", "updateChatAddedToList"},
                      {"chat_id", chat.id},
                      {"chat_list", {{"@type", "chatListMain"}}}});
    loaded.push_back(lastMessageUpdate(textMessage(chat.id, chat.count, chat.count), ++order));
  }
  line({{"on", {{"@type", "loadChats"}}}, {"emit", loaded}, {"answer", {{"@type", "ok"}}}});
  answer({{"@type", "loadChats"}}, {{"@type", "error"}, {"code", 404}, {"message", "Not Found"}});
  for (const Chat& chat : chats) {
    answer({{"@type", "getChat"}, {"chat_id", chat.id}},
           chatOf(chat.id, (std::string(chat.first) + " " + chat.last).c_str(), chat.count));
    answer({{"@type", "getUser"}, {"user_id", chat.id}}, user(chat.id, chat.first, chat.last));
    json history = json::array();
    for (int number = chat.count; number >= 1; --number)
      history.push_back(textMessage(chat.id, number, chat.count));
    line({{"on", {{"@type", "getChatHistory"}, {"chat_id", chat.id}}},
          {"reply", "chatHistory"},
          {"messages", std::move(history)},
          {"repeat", true}});
    const json last = textMessage(chat.id, chat.count, chat.count);
    for (int i = 1; i <= kIncoming; ++i) {
      const json message = textMessage(chat.id, chat.count + i, chat.count);
      line({{"on", {{"@type", "incomingMessage"}, {"chat_id", chat.id}, {"number", i}}},
            {"emit",
             {{{"@type", "updateNewMessage"}, {"message", message}},
              lastMessageUpdate(message, ++order)}}});
      line({{"on", {{"@type", "deleteIncoming"}, {"chat_id", chat.id}, {"number", i}}},
            {"emit",
             {{{"@type", "updateDeleteMessages"},
               {"chat_id", chat.id},
               {"message_ids", {message["id"]}},
               {"is_permanent", true},
               {"from_cache", false}},
              lastMessageUpdate(last, ++order)}}});
    }
  }
  answer({{"@type", "getUser"}, {"user_id", kMe}}, user(kMe, "Ada", "Lind"));
  answer({{"@type", "getUserFullInfo"}},
         {{"@type", "userFullInfo"},
          {"bio", {{"@type", "formattedText"}, {"text", ""}, {"entities", json::array()}}}});
  answer({{"@type", "getChatScheduledMessages"}},
         {{"@type", "messages"}, {"total_count", 0}, {"messages", json::array()}});
  answer({{"@type", "getScopeNotificationSettings"}},
         {{"@type", "scopeNotificationSettings"}, {"mute_for", 0}, {"sound_id", "0"},
          {"show_preview", true}, {"use_default_mute_stories", true}, {"mute_stories", false},
          {"story_sound_id", "0"}, {"show_story_sender", true},
          {"disable_pinned_message_notifications", false}, {"disable_mention_notifications", false}});
  for (const char* type : {"openChat", "closeChat", "viewMessages", "setChatDraftMessage"})
    answer({{"@type", type}}, {{"@type", "ok"}});
  return out;
}

template <typename Function>
Function fakeFunction(const char* name) {
  QLibrary library(QStringLiteral(LUMRA_FAKE_TDJSON_PATH));
  const auto function = reinterpret_cast<Function>(library.resolve(name));
  if (!function) throw std::runtime_error(std::string("the scripted TDLib lacks ") + name);
  return function;
}

void play(const std::string& text) {
  if (fakeFunction<int (*)(const char*)>("fake_tdjson_play")(text.c_str()) != 0)
    throw std::runtime_error("the scripted TDLib refused the script");
}

void waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::minutes(2)) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > deadline.count()) throw std::runtime_error("waited too long");
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
}

void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The heap in use; not trimmed: trimming a large heap keeps the GUI thread for seconds, and
// the client's heartbeat closes the account after five.
double heapMb() {
  settle();
  return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// The GUI thread's time in user and kernel mode and its page faults so far: a page that took
// long says by them whether it worked or the kernel did (faults, reclaim on a busy machine).
struct ThreadUsage {
  double userMs = 0, systemMs = 0, faults = 0;

  static ThreadUsage now() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ms = [](const timeval& t) {
      return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return {ms(usage.ru_utime), ms(usage.ru_stime), double(usage.ru_minflt + usage.ru_majflt)};
  }
  ThreadUsage operator-(const ThreadUsage& start) const {
    return {userMs - start.userMs, systemMs - start.systemMs, faults - start.faults};
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}
double mean(const std::vector<double>& values, size_t from, size_t count) {
  return std::accumulate(values.begin() + long(from), values.begin() + long(from + count), 0.0) /
         double(count);
}

class SilentLogger final : public core::AppLogger {
 public:
  void log(core::LogEntry) override {}
};

class Wifi final : public platform::Connectivity {
 public:
  QList<platform::ConnectionKind> current() const override {
    return {platform::ConnectionKind::wifi};
  }
};

// The Telegram module over the scripted TDLib with the repositories the app gives it, in an
// aggregator, and the conversation screens' services a chat page reads.
class Scene {
 public:
  Scene() {
    core::S::load(core::AppLocale{"en", {}});
    database = QCoro::waitFor(core::db::openAppDatabase(folder.filePath("app.db").toStdString()));
    suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*database));
    mute = std::make_unique<features::NotificationFilterRepository>(
        analytics, std::make_unique<testing::MemoryNotificationFilterDs>(), [] { return false; });
    QCoro::waitFor(mute->init());
    groups = std::make_unique<features::GroupsRepository>(
        std::make_unique<features::GroupsSqliteDs>(*database));
    notes = std::make_unique<features::NotesRepository>(
        std::make_unique<features::NotesSqliteDs>(*database), analytics, clock);
    reminders = std::make_unique<features::RemindersRepository>(
        analytics, std::make_unique<features::RemindersSqliteDs>(*database), clock);

    play(script());
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    auto made = telegramModule();
    module = made.get();
    modules.push_back(std::move(made));
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    aggregator->initMappers();
    aggregator->init();
    waitFor([&] {
      auto* repository = dynamic_cast<telegram::TgDialogsRepository*>(module->dialogsRepository());
      return repository && repository->dialogs().value() && repository->dialogs().value()->size() == 3;
    });
    dialogs = dynamic_cast<telegram::TgDialogsRepository*>(module->dialogsRepository());

    rows = std::make_unique<conversation::MessageRowServices>(conversation::MessageRowServices{
        .appEvents = events,
        .aggregator = *aggregator,
        .participants = people,
        .user = me,
        .images = images,
        .urlOpener = opener,
        .timePattern = "h:mm AP"});
    conversation = std::make_unique<conversation::ConversationServices>(
        conversation::ConversationServices{
            .aggregator = *aggregator,
            .appEvents = events,
            .analytics = analytics,
            .clipboard = clipboard,
            .sidebar = sidebar,
            .participants = people,
            .groups = *groups,
            .notes = *notes,
            .reminders = *reminders,
            .initialCommandData = initialCommandData,
            .chatPages = chatPages,
            .appSettings = appSettings,
            .spellCheck = spellCheck,
            .messageRows = *rows,
            .openCommandBar = [](inbox::BarCommand&) -> QCoro::Task<> { co_return; },
            .is24HourFormat = [] { return false; },
            .clock = clock,
            .datePatterns = core::DatePatterns::fromLocale(QLocale::c()),
            .applicationSupportDirectory = folder.path(),
            .pickImage = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
              co_return std::nullopt;
            },
        });
  }

  ~Scene() {
    // Closing answers as TDLib does whatever the account played.
    play(scriptFile("common").toStdString());
    aggregator->dispose();
    telegram::CurrentAccount::instance().reset();
    QCoro::waitFor(telegram::TdlibMultiManager::instance().dispose());
    QCoro::waitFor(telegram::Settings::shutdown());
    telegram::TdlibMultiManager::instance().setEnvironment({});
    aggregator.reset();
    mute->dispose();
  }

  telegram::TelegramChatServices services() {
    return {.conversation = *conversation,
            .dialogs = *dialogs,
            .participants = module->participantsRepository(),
            .sendLater = dynamic_cast<telegram::TgSendLaterRepository&>(*module->sendLaterRepository()),
            .messageTypeUtils = module->messageTypeUtils(),
            .sendLaterMode = handOff,
            .logger = module->logger(),
            .clock = clock,
            .pickFiles = [](QWidget*) { return QStringList(); }};
  }

  telegram::TelegramMessagesState& messagesOf(std::int64_t chat) {
    return dialogs->getMessagesState(chat);
  }

  // Every message of the chat in its list, as after paging back to the first.
  void loadAll(std::int64_t chat) {
    auto& messages = messagesOf(chat);
    QCoro::waitFor(messages.openChat());
    while (messages.nextPageKey()) {
      messages.requestNextPage();
      waitFor([&] { return !messages.isLoading(); });
      if (messages.error()) throw std::runtime_error("a page failed to load");
    }
  }

  // Telegram's side sends the chat its `number`th message from the other person, or deletes
  // it again.
  void receive(std::int64_t chat, int number) { ask("incomingMessage", chat, number); }
  void deleteReceived(std::int64_t chat, int number) { ask("deleteIncoming", chat, number); }

 private:
  static void ask(const char* type, std::int64_t chat, int number) {
    const std::string request = json{{"@type", type}, {"chat_id", chat}, {"number", number}}.dump();
    fakeFunction<void (*)(int, const char*)>("td_send")(
        telegram::CurrentAccount::instance().user().clientId(), request.c_str());
  }

  std::unique_ptr<telegram::TgChatModule> telegramModule() {
    const QString support = folder.filePath("telegram");
    QDir().mkpath(support);
    telegram::TgRepositoryFactories factories{
        .dialogs =
            [this](telegram::ProvidersOf providers) {
              return std::make_unique<telegram::TgDialogsRepository>(
                  events, *suggestions, telegram::AccountSources::of(std::move(providers)), *mute,
                  people, *groups);
            },
        .participants =
            [this, support](core::DialogsRepository<core::UnifiedDialogEntity>& made,
                            telegram::ProvidersOf providers) {
              auto& dialogs = static_cast<telegram::TgDialogsRepository&>(made);
              return std::make_unique<telegram::TgParticipantsRepository>(
                  [&dialogs](std::int64_t chatId) { return dialogs.getChat(chatId); },
                  telegram::AccountSources::of(std::move(providers)), people,
                  support + QStringLiteral("/tg-files"));
            },
        .sendLater =
            [](telegram::ProvidersOf providers) {
              return std::make_unique<telegram::TgSendLaterRepository>(
                  [providers]() -> telegram::MessagesProvider& { return providers().messages; },
                  [providers]() -> telegram::ScheduledMessagesProvider& {
                    return providers().scheduledMessages;
                  });
            }};
    return std::make_unique<telegram::TgChatModule>(
        logger, telegram::MessageTypeUtils(support + QStringLiteral("/tg_temp")),
        std::move(factories),
        telegram::TgEngineServices{
            .library = std::make_unique<telegram::PresentTdlib>(QStringLiteral(LUMRA_FAKE_TDJSON_PATH)),
            .connectivity = std::make_unique<Wifi>(),
            .videoThumbnails = std::make_unique<platform::MultimediaVideoThumbnails>(),
            .parameters = testing::placeholderParameters(support)});
  }

  QTemporaryDir folder;
  SilentLogger logger;
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics{logger, network, QUrl()};
  core::AppEventsRepository events;
  core::SendLaterModeHandOff handOff{events};
  std::unique_ptr<core::db::Database> database;
  core::BackendClient backend{core::BackendClientOptions{QUrl("http://127.0.0.1:9")}};
  std::unique_ptr<features::ChatSuggestionsRepository> suggestions;
  std::unique_ptr<features::NotificationFilterRepository> mute;
  std::unique_ptr<features::GroupsRepository> groups;
  testing::FakeParticipants people;
  core::SystemClock clock;
  std::unique_ptr<features::NotesRepository> notes;
  std::unique_ptr<features::RemindersRepository> reminders;
  QSettings preferences{folder.filePath("scene.ini"), QSettings::IniFormat};
  platform::QtClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  core::ClipboardRepository clipboard{pasteboard};
  core::SidebarRepository sidebar{preferences, analytics};
  core::AppSettingsRepository appSettings{preferences, analytics};
  inbox::InitialCommandDataRepository initialCommandData;
  conversation::ChatPageRegistry chatPages;
  platform::HunspellSpellChecker spellChecker;
  conversation::MacSpellCheckService spellCheck{spellChecker};
  core::FutureNotifier<std::optional<core::UserEntity>> me;
  core::ui::NetworkImageCache images{folder.filePath("images")};
  platform::RecordingUrlOpener opener;
  std::unique_ptr<conversation::MessageRowServices> rows;
  std::unique_ptr<conversation::ConversationServices> conversation;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  telegram::TgChatModule* module = nullptr;
  telegram::TgDialogsRepository* dialogs = nullptr;
};

Scene* scene = nullptr;

// A chat page in a window of its own, shown.
struct OpenChat {
  explicit OpenChat(std::int64_t chat) : window(std::make_unique<QWidget>()) {
    window->resize(kWidth, kHeight);
    auto* page = new telegram::TelegramChatPage(
        scene->services(), core::TelegramObjectId(chat).value(), true, nullptr, window.get());
    page->resize(window->size());
    window->show();
    view = &page->view();
  }
  ~OpenChat() {
    window.reset();
    settle();
  }
  conversation::MessageListView& list() const { return *view->list(); }
  telegram::TelegramMessagesState& messages() const { return *view->wm().messagesState(); }

  std::unique_ptr<QWidget> window;
  telegram::TelegramChatView* view = nullptr;
};

// The row of the chat's newest message, once it is built and shown.
QWidget* newestRow(const OpenChat& chat) {
  auto* state = chat.view->wm().messagesState();
  if (!chat.view->list() || !state || state->items().empty()) return nullptr;
  QWidget* row =
      chat.view->list()->rowOf(telegram::TelegramChatView::messageKey(state->items().front()->id()));
  return row && row->isVisible() ? row : nullptr;
}

void setRatio(benchmark::State& state, double ratio, double limit) {
  state.counters["ratio"] = ratio;
  state.counters["ratio_over_limit"] = ratio / limit;
}

// From building the page to its newest message's row painted, the chat's list empty before as
// in a chat not opened since the start: its first page comes from the library. Samples taken in
// turn so that a busy machine weighs on both alike.
double openMs(std::int64_t chat) {
  scene->messagesOf(chat).reset(std::nullopt);
  settle();
  QElapsedTimer timer;
  timer.start();
  OpenChat open(chat);
  waitFor([&] { return newestRow(open) != nullptr; });
  open.window->repaint();
  return double(timer.nsecsElapsed()) / 1e6;
}

void BM_OpenToFirstPage(benchmark::State& state) {
  openMs(kShortChat);  // warm fonts and styles
  openMs(kLongChat);
  std::vector<double> fewMs, manyMs;
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) {
      fewMs.push_back(openMs(kShortChat));
      manyMs.push_back(openMs(kLongChat));
    }
  }
  state.counters["open_20_ms"] = median(fewMs);
  state.counters["open_10000_ms"] = median(manyMs);
  setRatio(state, median(manyMs) / median(fewMs), kOpenLimit);
}
BENCHMARK(BM_OpenToFirstPage)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each frame scrolls one step up and paints; older pages load on the way as the list asks.
// A page counts from its request until the list holds its rows (the view hears of the page
// before this listener does). Frames in the GUI thread's executed time, which a stall of a
// virtual machine's core does not inflate, and in wall-clock time beside it; a page in executed
// time is what the GUI thread did for it outside the frames that ran meanwhile. The heap the
// loaded chat takes with its page open, and what its message states keep once it is closed.
void BM_ScrollToOldest(benchmark::State& state) {
  scene->messagesOf(kLongChat).reset(std::nullopt);
  const double heapBefore = heapMb();
  const ExecutedTime executed;
  // The thread's CPU clock where the kernel refuses the sampling timer.
  const auto guiMs = [&executed] { return executed.available() ? executed.ms() : threadMs(); };
  std::vector<double> frames, wallFrames, pages, wallPages;
  std::vector<ThreadUsage> pageUsage;
  double heapAfter = 0;
  size_t loaded = 0;
  for (auto _ : state) {
    OpenChat open(kLongChat);
    waitFor([&] { return newestRow(open) != nullptr; });
    auto& messages = open.messages();
    waitFor([&] { return !messages.isLoading(); });
    // The updates that showing the rows asked for come before the first frame, as in the event
    // loop, not in it as a repaint of the whole view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    open.window->repaint();
    QElapsedTimer page;
    double pageStart = 0, framesInPage = 0;
    // Set while a frame runs: a page asked for in it owns only the frame's rest.
    std::optional<double> frameStart;
    ThreadUsage usageStart;
    bool loading = false;
    auto subscription = messages.listen([&] {
      if (messages.isLoading() && !loading) {
        page.start();
        pageStart = guiMs();
        usageStart = ThreadUsage::now();
        framesInPage = frameStart ? *frameStart - pageStart : 0;
      } else if (!messages.isLoading() && loading) {
        pages.push_back(guiMs() - pageStart - framesInPage);
        pageUsage.push_back(ThreadUsage::now() - usageStart);
        wallPages.push_back(double(page.nsecsElapsed()) / 1e6);
      }
      loading = messages.isLoading();
    });
    QScrollBar* bar = open.list().verticalScrollBar();
    QElapsedTimer deadline;
    deadline.start();
    while (messages.nextPageKey() || messages.isLoading() || bar->value() > bar->minimum()) {
      if (messages.error()) throw std::runtime_error("a page failed to load");
      if (deadline.elapsed() > 10 * 60 * 1000) throw std::runtime_error("scrolled too long");
      // At the top while the next page loads, nothing scrolls: no frame. The wait sleeps until
      // the next event: a bounded processEvents does not wait, and its spinning would count as
      // the page's executed time and starve the client's thread on two cores.
      if (messages.isLoading() && bar->value() == bar->minimum()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        continue;
      }
      QElapsedTimer wall;
      wall.start();
      const double start = guiMs();
      frameStart = start;
      bar->setValue(bar->value() - kScrollStep);
      // Delivers the viewport's update: one paint a frame, as on screen.
      QCoreApplication::processEvents();
      frames.push_back(guiMs() - start);
      frameStart.reset();
      if (loading) framesInPage += frames.back();
      wallFrames.push_back(double(wall.nsecsElapsed()) / 1e6);
    }
    loaded = messages.items().size();
    heapAfter = heapMb();
  }
  const double heapClosed = heapMb();
  state.counters["executed_time"] = executed.available() ? 1 : 0;
  state.counters["messages"] = double(loaded);
  state.counters["pages"] = double(pages.size());
  state.counters["first50_page_ms"] = mean(wallPages, 0, 50);
  state.counters["last50_page_ms"] = mean(wallPages, wallPages.size() - 50, 50);
  const auto slowest = size_t(std::max_element(pages.begin(), pages.end()) - pages.begin());
  state.counters["slowest_page_ms"] = pages[slowest];
  // With the frames that ran meanwhile.
  state.counters["slowest_page_user_ms"] = pageUsage[slowest].userMs;
  state.counters["slowest_page_kernel_ms"] = pageUsage[slowest].systemMs;
  state.counters["slowest_page_faults"] = pageUsage[slowest].faults;
  const auto slowestWall = std::max_element(wallPages.begin(), wallPages.end());
  state.counters["slowest_page_wall_ms"] = *slowestWall;
  // What the GUI thread did for that page: little says the page waited on a busy machine.
  state.counters["slowest_wall_page_executed_ms"] = pages[size_t(slowestWall - wallPages.begin())];
  state.counters["frames"] = double(frames.size());
  state.counters["median_frame_ms"] = median(frames);
  state.counters["p95_frame_ms"] = percentile(frames, 0.95);
  state.counters["p99_frame_ms"] = percentile(frames, 0.99);
  state.counters["max_frame_ms"] = *std::max_element(frames.begin(), frames.end());
  state.counters["median_frame_wall_ms"] = median(wallFrames);
  state.counters["p95_frame_wall_ms"] = percentile(wallFrames, 0.95);
  state.counters["p99_frame_wall_ms"] = percentile(wallFrames, 0.99);
  state.counters["max_frame_wall_ms"] = *std::max_element(wallFrames.begin(), wallFrames.end());
  state.counters["heap_after_mb"] = heapAfter;
  state.counters["heap_growth_mb"] = heapAfter - heapBefore;
  state.counters["states_heap_mb"] = heapClosed - heapBefore;
  setRatio(state, mean(wallPages, wallPages.size() - 50, 50) / mean(wallPages, 0, 50),
           kPagesLimit);
}
BENCHMARK(BM_ScrollToOldest)->Iterations(1)->Unit(benchmark::kSecond);

// The list's viewport painted once, the newest rows in view, with 10,000 messages loaded
// against 200: samples in turn, the GUI thread's time.
void BM_RepaintViewport(benchmark::State& state) {
  scene->loadAll(kLongChat);
  scene->loadAll(kMidChat);
  OpenChat many(kLongChat);
  OpenChat few(kMidChat);
  waitFor([&] { return newestRow(many) && newestRow(few); });
  settle();
  std::vector<double> fewMs, manyMs;
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      for (auto [open, samples] : {std::pair(&few, &fewMs), std::pair(&many, &manyMs)}) {
        const double start = threadMs();
        open->list().viewport()->repaint();
        samples->push_back(threadMs() - start);
      }
      // Untimed: the client's heartbeat wants an answer now and then.
      QCoreApplication::processEvents();
    }
  }
  state.counters["loaded_200"] = double(few.messages().items().size());
  state.counters["loaded_10000"] = double(many.messages().items().size());
  state.counters["repaint_200_ms"] = median(fewMs);
  state.counters["repaint_10000_ms"] = median(manyMs);
  setRatio(state, median(manyMs) / median(fewMs), kRepaintLimit);
}
BENCHMARK(BM_RepaintViewport)->Iterations(1)->Unit(benchmark::kMillisecond);

// A message from the other side in an open chat, from Telegram sending it until its row stands
// at the bottom of the list, painted; 10,000 loaded against the 20 of a chat that has no more.
// Samples in turn; each message is deleted again before the next, untimed.
void BM_IncomingMessage(benchmark::State& state) {
  scene->loadAll(kLongChat);
  scene->loadAll(kShortChat);
  OpenChat many(kLongChat);
  OpenChat few(kShortChat);
  waitFor([&] { return newestRow(many) && newestRow(few); });
  settle();
  const auto receiveMs = [](OpenChat& open, std::int64_t chat, int number, int count) {
    const QString key = telegram::TelegramChatView::messageKey(messageId(count + number));
    QElapsedTimer timer;
    timer.start();
    scene->receive(chat, number);
    waitFor([&] {
      QWidget* row = open.list().rowOf(key);
      return row && row->isVisible() && open.list().isAtBottom();
    });
    open.window->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    scene->deleteReceived(chat, number);
    waitFor([&] { return open.messages().items().front()->id() == messageId(count); });
    settle();
    return ms;
  };
  std::vector<double> fewMs, manyMs;
  for (auto _ : state) {
    for (int number = 1; number <= kIncoming; ++number) {
      fewMs.push_back(receiveMs(few, kShortChat, number, kShort));
      manyMs.push_back(receiveMs(many, kLongChat, number, kLong));
    }
  }
  state.counters["incoming_20_ms"] = median(fewMs);
  state.counters["incoming_10000_ms"] = median(manyMs);
  setRatio(state, median(manyMs) / median(fewMs), kIncomingLimit);
}
BENCHMARK(BM_IncomingMessage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  scene = new Scene;
  benchmark::RunSpecifiedBenchmarks();
  delete scene;
  benchmark::Shutdown();
  return 0;
}
