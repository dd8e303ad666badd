/*
 * Declares providers that tell subscribers that some full info or story has changed, without
 * saying which, and that fetch the current data on request. One template does the listening: each
 * provider gives it a marker type and the names of the TDLib updates that trigger it. The request
 * wrappers come from a second base, which takes the provider itself as its parameter. A subscriber
 * that follows one user or group therefore has to fetch again on every marker, as it cannot tell
 * whether the change was its own.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "telegram/engine/providers/tdlib_data_updates_provider.h"
#include "telegram/engine/providers/tdlib_request_wrappers.h"

namespace lumra::telegram {

// Markers without fields: a subscriber learns only that some full info or story changed and
// fetches what it needs.
struct UserFullInfoUpdate {};
// The markers are separate types although all are empty, so a listener for one kind cannot be
// attached to a provider of another by mistake.
struct SupergroupFullInfoUpdate {};
struct BasicGroupFullInfoUpdate {};
struct StoryUpdate {};

// Emits a new marker for each update of the given types.
template <typename Marker>
class TdlibMarkerUpdatesProvider : public TdlibDataUpdatesProvider<Marker> {
 public:
  TdlibMarkerUpdatesProvider(QString name, std::vector<std::string> updateTypes)
      : TdlibDataUpdatesProvider<Marker>(std::move(name)), _updateTypes(std::move(updateTypes)) {}

 protected:
  void updatesListener(const TdObject& object) override;

 private:
  // Compared with an update's exact type; one match is enough to emit a marker.
  std::vector<std::string> _updateTypes;
};

class UsersFullInfoProvider : public TdlibMarkerUpdatesProvider<UserFullInfoUpdate>,
                              public TdlibUpdatesProviderTypicalWrappers<UsersFullInfoProvider> {
 public:
  UsersFullInfoProvider()
      : TdlibMarkerUpdatesProvider("UsersFullInfoProvider", {"updateUserFullInfo"}) {}
  QCoro::Task<nlohmann::json> getUserFullInfo(std::int64_t userId);
};

class SupergroupsFullInfoProvider
    : public TdlibMarkerUpdatesProvider<SupergroupFullInfoUpdate>,
      public TdlibUpdatesProviderTypicalWrappers<SupergroupsFullInfoProvider> {
 public:
  SupergroupsFullInfoProvider()
      : TdlibMarkerUpdatesProvider("SupergroupsFullInfoProvider", {"updateSupergroupFullInfo"}) {}
  QCoro::Task<nlohmann::json> getSupergroupFullInfo(std::int64_t supergroupId);
};

class BasicGroupsFullInfoProvider
    : public TdlibMarkerUpdatesProvider<BasicGroupFullInfoUpdate>,
      public TdlibUpdatesProviderTypicalWrappers<BasicGroupsFullInfoProvider> {
 public:
  BasicGroupsFullInfoProvider()
      : TdlibMarkerUpdatesProvider("BasicGroupsFullInfoProvider", {"updateBasicGroupFullInfo"}) {}
  QCoro::Task<nlohmann::json> getBasicGroupFullInfo(std::int64_t basicGroupId);
};

class StoriesProvider : public TdlibMarkerUpdatesProvider<StoryUpdate>,
                        public TdlibUpdatesProviderTypicalWrappers<StoriesProvider> {
 public:
  // A changed and a deleted story give the same marker, so a subscriber finds out which it was
  // only by asking for the story.
  StoriesProvider()
      : TdlibMarkerUpdatesProvider("StoriesProvider", {"updateStory", "updateStoryDeleted"}) {}
  QCoro::Task<nlohmann::json> getStory(std::int64_t storyId, std::int64_t posterChatId);
};

}  // namespace lumra::telegram
