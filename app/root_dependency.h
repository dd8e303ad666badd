#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/clock.h"
#include "core/onboarding/onboarding_repository.h"
#include "core/scope/app_dependency.h"
#include "core/scope/teardown.h"
#include "core/settings/sidebar_repository.h"
#include "core/user/user_rds.h"
#include "core/user/user_repository.h"
#include "core/utils/app_window_listener.h"
#include "core/utils/file_updates_listener.h"
#include "features/groups/groups_repository.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/notifications/notifications_repository.h"
#include "features/split_inboxes/important_split_inbox_repository.h"
#include "features/split_inboxes/split_inboxes_repository.h"

namespace lumra::app {

class FeatureStoreWiring;

// The signed-in scope: built by the root page on its first read, disposed with it.
class RootDependency final : public core::AppDependency {
 public:
  using Modules = std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>>;
  // Builds the chat modules, in the order iMessage, WhatsApp, Telegram, over this scope.
  using ModulesFactory = std::function<Modules(RootDependency&)>;

  explicit RootDependency(ModulesFactory modules);
  ~RootDependency() override;

  // Outlives the dialog entities, whose titles may be bound to its records.
  std::unique_ptr<features::GroupsRepository> groupsRepository;
  std::unique_ptr<core::ChatModulesAggregator> chatModulesAggregator;
  std::unique_ptr<core::SidebarRepository> sidebarRepository;
  std::unique_ptr<features::NotificationFilterRepository> notificationFilterRepository;
  std::unique_ptr<features::NotificationsRepository> notificationsRepository;
  std::unique_ptr<core::UserRepository> userRepository;
  std::unique_ptr<core::OnboardingRepository> onboardingRepository;
  std::unique_ptr<features::ImportantSplitInboxRepository> importantSplitInboxRepository;
  std::unique_ptr<features::SplitInboxesRepository> splitInboxesRepository;
  // What the chat tiles bind a dialog's title and picture to.
  std::unique_ptr<core::DialogRecords> dialogRecords;

  void init(QWidget* context) override;
  void dispose() override;

 private:
  ModulesFactory _modules;
  core::SystemClock _clock;
  std::unique_ptr<core::UserRDs> _userRds;
  // Tells the local send-later store when the app database files change.
  std::unique_ptr<core::FileUpdatesListener> _databaseFiles;
  core::Subscription _moduleReady;
  std::unique_ptr<core::AppWindowListener> _windowListener;
  std::unique_ptr<FeatureStoreWiring> _featureStoreWiring;
  // Undoes what `init` built, so that dispose is safe after a failed init too.
  core::Teardown _teardown;
};

// The nearest signed-in scope above `context`.
RootDependency& root(const QWidget* context);

}  // namespace lumra::app
