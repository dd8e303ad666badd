#pragma once

#include <QCoroTask>
#include <vector>

#include "telegram/engine/accounts/tdlib_parameters.h"
#include "telegram/engine/client/tdlib_toolbox.h"
#include "telegram/engine/providers/authorization_state_provider.h"
#include "telegram/engine/providers/chat_lists_provider.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/connection_state_provider.h"
#include "telegram/engine/providers/entity_providers.h"
#include "telegram/engine/providers/files_provider.h"
#include "telegram/engine/providers/full_info_providers.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/providers/options_provider.h"
#include "telegram/engine/providers/proxy_provider.h"
#include "telegram/engine/providers/scheduled_messages_provider.h"
#include "telegram/engine/providers/scope_notification_settings_provider.h"
#include "telegram/engine/providers/storage_provider.h"

namespace lumra::telegram {

// An account's providers. Every step goes through them in one fixed order, each awaited
// before the next; a failing provider is logged and the others still have their turn.
class TdlibProvidersCombine {
 public:
  // `videoThumbnails` must outlive the combine; `parameters` are the account's, for its sign-in.
  TdlibProvidersCombine(platform::VideoThumbnails& videoThumbnails, TdlibParameters parameters);

  QCoro::Task<> attach(TdlibToolbox toolbox);
  QCoro::Task<> detach();
  QCoro::Task<> onAuthorized();

  // In the order of every step.
  std::vector<TdlibDataProvider*> all();

  AuthorizationStateProvider authorizationState;
  ConnectionStateProvider connectionState;
  ProxyProvider proxy;
  OptionsProvider options;
  ChatListsProvider chatLists;
  FilesProvider files;
  MessagesProvider messages;
  ScheduledMessagesProvider scheduledMessages;
  ChatsProvider chats;
  SecretChatsProvider secretChats;
  SupergroupsProvider supergroups;
  BasicGroupsProvider basicGroups;
  UsersProvider users;
  BasicGroupsFullInfoProvider basicGroupsFullInfo;
  SupergroupsFullInfoProvider supergroupsFullInfo;
  UsersFullInfoProvider usersFullInfo;
  ScopeNotificationSettingsProvider scopeNotificationSettings;
  StickersProvider stickers;
  StoriesProvider stories;
  StorageProvider storage;
};

}  // namespace lumra::telegram
