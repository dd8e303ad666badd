#pragma once

#include <QNetworkAccessManager>
#include <QSettings>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/app_dialog_records.h"
#include "conversation/chat/conversation_services.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "core/analytics/analytics_repository.h"
#include "core/clock.h"
#include "core/db/database.h"
#include "core/onboarding/onboarding_repository.h"
#include "core/ui/network_image_cache.h"
#include "core/user/user_entity.h"
#include "features/groups/groups_repository.h"
#include "features/participants/device_contacts_repository.h"
#include "features/participants/participants_repository_impl.h"
#include "features/split_inboxes/important_split_inbox_repository.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "features/compose/compose_repository.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/stored_compose_chats.h"
#include "platform/qt_clipboard_pasteboard.h"
#include "platform/spell_checker/hunspell_spell_checker.h"
#include "platform/url_opener/recording_url_opener.h"
#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// The chats page as the signed-in app shows it, over fake modules seeded with `seed` and their
// people, the real split-inbox, Important and group repositories on an app database in
// `scratch`, a right pane that stands for the start panel, the compose chats with their editor
// and, with `chatPage`, the chat page of a focused chat. For the screenshots and the page's benchmark.
class ChatsPageScene final : public QWidget {
 public:
  ChatsPageScene(const QString& scratch, const std::vector<SeedDialog>& seed, bool chatPage = true);
  ~ChatsPageScene() override;

  inbox::ChatsView& view() { return *_view; }
  core::ChatModulesAggregator& aggregator() { return *_aggregator; }
  features::SplitInboxesRepository& splitInboxes() { return *_splitInboxes; }
  features::LastSearchedChatsRepository& lastSearchedChats() { return *_lastSearchedChats; }
  core::SidebarRepository& sidebar() { return *_sidebar; }
  conversation::ConversationServices& conversation() { return *_conversation; }
  // Where a screen puts its own page for a messenger's chats.
  conversation::ChatPageRegistry& chatPages() { return _chatPages; }
  features::ParticipantsRepository& people() { return *_people; }
  core::db::Database& database() { return *_db; }
  // Whether focused chats open in the chat page from now on, or leave the start view.
  void setChatPageEnabled(bool enabled);
  // Whether every module has started, its people named (seeding them takes a while).
  bool modulesStarted() const;

 private:
  class SilentLogger final : public core::AppLogger {
   public:
    void log(core::LogEntry) override {}
  };

  SilentLogger _logger;
  QNetworkAccessManager _network;
  core::AppEventsRepository _appEvents;
  platform::RecordedWindowChrome _chrome;
  platform::RecordingUrlOpener _urlOpener;
  std::unique_ptr<core::db::Database> _db;
  // Before the aggregator: the dialogs' titles are bound to these records.
  std::unique_ptr<features::GroupsRepository> _groups;
  std::unique_ptr<platform::AddressBook> _addressBook;
  std::unique_ptr<features::DeviceContactsRepository> _contacts;
  std::unique_ptr<features::ParticipantsRepositoryImpl> _people;
  std::unique_ptr<core::ChatModulesAggregator> _aggregator;
  // What the rows bind their dialogs to, as in the app.
  std::unique_ptr<app::AppDialogRecords> _records;
  std::unique_ptr<QSettings> _preferences;
  std::unique_ptr<core::AnalyticsRepository> _analytics;
  std::unique_ptr<features::SplitInboxesRepository> _splitInboxes;
  std::unique_ptr<features::ImportantSplitInboxRepository> _important;
  std::unique_ptr<core::OnboardingRepository> _onboarding;
  std::unique_ptr<features::LastSearchedChatsRepository> _lastSearchedChats;
  std::unique_ptr<core::SidebarRepository> _sidebar;
  std::unique_ptr<core::AppSettingsRepository> _appSettings;
  platform::HunspellSpellChecker _spellChecker;
  conversation::MacSpellCheckService _spellCheck{_spellChecker};
  platform::QtClipboardPasteboard _pasteboard;
  std::unique_ptr<core::ClipboardRepository> _clipboard;
  inbox::InitialCommandDataRepository _initialCommandData;
  conversation::ChatPageRegistry _chatPages;
  core::SystemClock _clock;
  std::unique_ptr<features::NotesRepository> _notes;
  std::unique_ptr<features::RemindersRepository> _reminders;
  core::FutureNotifier<std::optional<core::UserEntity>> _user;
  std::unique_ptr<core::ui::NetworkImageCache> _images;
  std::unique_ptr<conversation::MessageRowServices> _messageRows;
  std::unique_ptr<conversation::ConversationServices> _conversation;
  std::unique_ptr<features::ComposeRepository> _compose;
  std::unique_ptr<inbox::StoredComposeChats> _composeChats;
  std::unique_ptr<inbox::ChatsPageServices> _services;
  inbox::ChatsView* _view = nullptr;
};

}  // namespace lumra::testing
