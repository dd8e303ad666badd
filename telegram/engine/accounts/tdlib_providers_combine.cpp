#include "telegram/engine/accounts/tdlib_providers_combine.h"

#include "telegram/engine/accounts/combine_steps.h"

namespace lumra::telegram {

namespace {
constexpr const char* kName = "TdlibProvidersCombine";
}

std::vector<TdlibDataProvider*> TdlibProvidersCombine::all() {
  return {&authorizationState,
          &connectionState,
          &proxy,
          &options,
          &chatLists,
          &messages,
          &scheduledMessages,
          &chats,
          &secretChats,
          &supergroups,
          &basicGroups,
          &users,
          &basicGroupsFullInfo,
          &supergroupsFullInfo,
          &usersFullInfo,
          &scopeNotificationSettings,
          &stickers,
          &stories,
          &storage};
}

QCoro::Task<> TdlibProvidersCombine::attach(TdlibToolbox toolbox) {
  return eachMemberInTurn<TdlibDataProvider>(
      all(), [toolbox](TdlibDataProvider& provider) { return provider.attach(toolbox); },
      QString(kName) + " Failed to attach ");
}

QCoro::Task<> TdlibProvidersCombine::detach() {
  return eachMemberInTurn<TdlibDataProvider>(
      all(), [](TdlibDataProvider& provider) { return provider.detach(); },
      QString(kName) + " Failed to detach ");
}

QCoro::Task<> TdlibProvidersCombine::onAuthorized() {
  return eachMemberInTurn<TdlibDataProvider>(
      all(), [](TdlibDataProvider& provider) { return provider.onAuthorized(); },
      QString(kName) + " Exception on ", ".onAuthorized()");
}

}  // namespace lumra::telegram
