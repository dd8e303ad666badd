#pragma once

#include <QSettings>
#include <memory>

#include "autocorrect_fixture.h"
#include "conversation/chat/conversation_services.h"
#include "core/completer.h"
#include "features/feature_fixture.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notes/notes_sqlite_ds.h"
#include "features/reminders/reminders_sqlite_ds.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/scripted_pasteboard.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace lumra::testing {

// The services of the conversation screens over fake modules of the three messengers, real
// groups on an app database, real analytics on loopback, the real sidebar preference and a
// clipboard watcher over a scripted pasteboard.
class ConversationFixture {
 public:
  ConversationFixture() {
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    const auto add = [&modules](core::MessengerId messenger) {
      auto* module = new FakeChatModule(messenger);
      modules.emplace_back(module);
      return module;
    };
    imessage = add(core::MessengerId::imessage);
    whatsapp = add(core::MessengerId::whatsapp);
    telegram = add(core::MessengerId::telegram);
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    aggregator->initMappers();
    aggregator->init();
    waitUntil([&] { return telegram->dialogs() && whatsapp->dialogs() && imessage->dialogs(); });
    clipboard.initWorker();
    messageRows =
        std::make_unique<conversation::MessageRowServices>(conversation::MessageRowServices{
            .appEvents = appEvents,
            .aggregator = *aggregator,
            .participants = participants,
            .user = user,
            .images = imageCache,
            .urlOpener = opener,
            .timePattern = "h:mm AP",
        });
    _services = std::make_unique<conversation::ConversationServices>(servicesWith(participants));
  }
  ~ConversationFixture() {
    clipboard.dispose();
    aggregator->dispose();
  }

  conversation::ConversationServices& services() { return *_services; }
  // The same services over another people directory.
  conversation::ConversationServices servicesWith(features::ParticipantsRepository& people) {
    return servicesOver(*aggregator, people);
  }
  // The same services over another aggregator and people directory, such as a real module's.
  conversation::ConversationServices servicesOver(core::ChatModulesAggregator& modules,
                                                  features::ParticipantsRepository& people) {
    return conversation::ConversationServices{
        .aggregator = modules,
        .appEvents = appEvents,
        .analytics = *analytics.analytics,
        .clipboard = clipboard,
        .sidebar = sidebar,
        .participants = people,
        .groups = groups,
        .notes = notes,
        .reminders = reminders,
        .initialCommandData = initialCommandData,
        .chatPages = chatPages,
        .appSettings = appSettings,
        .spellCheck = spellCheck,
        .messageRows = *messageRows,
        .openCommandBar = [this](inbox::BarCommand& command) { return openPalette(command); },
        .is24HourFormat = [] { return false; },
        .clock = clock,
        .datePatterns = core::DatePatterns::fromLocale(QLocale::c()),
        .applicationSupportDirectory = database.dir.path(),
        .pickImage = [this](QWidget*) { return answerImagePick(); },
    };
  }

  // Closes the palette that `openCommandBar` opened last.
  void closePalette() {
    openedCommand = nullptr;
    std::exchange(_paletteClosed, {}).complete();
  }

  // Puts media on the clipboard and waits until the watcher has seen it.
  void setClipboard(QStringList files, std::optional<QByteArray> image) {
    const bool empty = files.isEmpty() && !image;
    pasteboard.set(std::move(files), std::move(image));
    waitUntil([&] { return (clipboard.latest() == nullptr) == empty; });
  }

  // The person `name`, in the directory under row id `id`.
  void addPerson(qint64 id, const QString& name) {
    core::ParticipantEntity person;
    person.id = id;
    person.displayName = name;
    participants.notifier.addById(id, person);
  }

  AppDatabaseFixture database;
  AnalyticsCapture analytics;
  core::AppEventsRepository appEvents;
  ScriptedPasteboard pasteboard;
  core::ClipboardRepository clipboard{pasteboard};
  QSettings preferences{database.dir.file("preferences.ini"), QSettings::IniFormat};
  core::SidebarRepository sidebar{preferences, *analytics.analytics};
  core::AppSettingsRepository appSettings{preferences, *analytics.analytics};
  ScriptedSpellCheck spellCheck;
  FakeParticipants participants;
  features::GroupsRepository groups{std::make_unique<features::GroupsSqliteDs>(database.db())};
  inbox::InitialCommandDataRepository initialCommandData;
  conversation::ChatPageRegistry chatPages;
  core::SystemClock clock;
  features::NotesRepository notes{std::make_unique<features::NotesSqliteDs>(database.db()),
                                  *analytics.analytics, clock};
  features::RemindersRepository reminders{
      *analytics.analytics, std::make_unique<features::RemindersSqliteDs>(database.db()), clock};
  // What the image picker answers, and how often it was asked.
  std::optional<QString> pickedImage;
  int imagePicks = 0;
  core::FutureNotifier<std::optional<core::UserEntity>> user;
  TempDir images;
  core::ui::NetworkImageCache imageCache{images.path()};
  platform::RecordingUrlOpener opener;
  // Built once the aggregator is.
  std::unique_ptr<conversation::MessageRowServices> messageRows;
  // The command the open palette shows; null while none is open.
  inbox::BarCommand* openedCommand = nullptr;
  FakeChatModule* imessage = nullptr;
  FakeChatModule* whatsapp = nullptr;
  FakeChatModule* telegram = nullptr;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;

 private:
  QCoro::Task<std::optional<QString>> answerImagePick() {
    ++imagePicks;
    // A copy: the task's result is moved out of what it is given.
    std::optional<QString> answer = pickedImage;
    co_return answer;
  }
  QCoro::Task<> openPalette(inbox::BarCommand& command) {
    openedCommand = &command;
    auto closed = _paletteClosed.wait();
    co_await closed;
  }

  core::Completer<> _paletteClosed;
  std::unique_ptr<conversation::ConversationServices> _services;
};

}  // namespace lumra::testing
