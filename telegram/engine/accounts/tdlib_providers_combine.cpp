/*
 * Runs the account-wide steps over the providers: each step method passes the list from `all` to
 * the shared `CombineSteps` code under one name. The constructor moves the account's parameters
 * into the sign-in provider and gives the file provider its thumbnail source and HTTP client.
 */
#include "telegram/engine/accounts/tdlib_providers_combine.h"

#include "telegram/engine/accounts/combine_steps.h"

namespace lumra::telegram {

namespace {
using Steps = CombineSteps<TdlibDataProvider>;
const QString kName = QStringLiteral("TdlibProvidersCombine");
}  // namespace

TdlibProvidersCombine::TdlibProvidersCombine(platform::VideoThumbnails& videoThumbnails,
                                             TdlibParameters parameters)
    : authorizationState(std::move(parameters)), files(videoThumbnails, sharedHttpClient()) {}

// The pointers lead into this object, so the list must not outlive it. A provider member left out
// here would get none of the three steps.
std::vector<TdlibDataProvider*> TdlibProvidersCombine::all() {
  return {&authorizationState,
          &connectionState,
          &proxy,
          &options,
          &chatLists,
          &files,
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
  return Steps::attach(kName, all(), std::move(toolbox));
}

// Hands over the same list as `attach`, not a reversed one.
QCoro::Task<> TdlibProvidersCombine::detach() {
  return Steps::detach(kName, all());
}

QCoro::Task<> TdlibProvidersCombine::onAuthorized() {
  return Steps::onAuthorized(kName, all());
}

}  // namespace lumra::telegram
