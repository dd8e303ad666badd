/*
 * Sends a bare marker when an update has one of a provider's types, and fetches the full info or
 * story itself only on request. Nothing from the update reaches the subscriber, so the two paths
 * meet only when a subscriber reacts to a marker by calling a getter.
 */
#include "telegram/engine/providers/full_info_providers.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

using nlohmann::json;

template <typename Marker>
void TdlibMarkerUpdatesProvider<Marker>::updatesListener(const TdObject& object) {
  // `this->` is required: update comes from a base class that depends on Marker, where plain
  // lookup would not find it.
  if (td::typeIsOneOf(*object, _updateTypes)) this->update(Marker{});
}

// The template's updatesListener is defined in this source file, so each marker type needs its
// instantiation here; a new marker without one would fail to link.
template class TdlibMarkerUpdatesProvider<UserFullInfoUpdate>;
template class TdlibMarkerUpdatesProvider<SupergroupFullInfoUpdate>;
template class TdlibMarkerUpdatesProvider<BasicGroupFullInfoUpdate>;
template class TdlibMarkerUpdatesProvider<StoryUpdate>;

QCoro::Task<json> UsersFullInfoProvider::getUserFullInfo(std::int64_t userId) {
  return tdlibGetAnySingleBasicWrapper("userFullInfo",
                                       {{"@type", "getUserFullInfo"}, {"user_id", userId}});
}

QCoro::Task<json> SupergroupsFullInfoProvider::getSupergroupFullInfo(std::int64_t supergroupId) {
  return tdlibGetAnySingleBasicWrapper(
      "supergroupFullInfo", {{"@type", "getSupergroupFullInfo"}, {"supergroup_id", supergroupId}});
}

QCoro::Task<json> BasicGroupsFullInfoProvider::getBasicGroupFullInfo(std::int64_t basicGroupId) {
  return tdlibGetAnySingleBasicWrapper(
      "basicGroupFullInfo", {{"@type", "getBasicGroupFullInfo"}, {"basic_group_id", basicGroupId}});
}

QCoro::Task<json> StoriesProvider::getStory(std::int64_t storyId, std::int64_t posterChatId) {
  return tdlibGetAnySingleBasicWrapper("story", {{"@type", "getStory"},
                                                 {"story_poster_chat_id", posterChatId},
                                                 {"story_id", storyId},
                                                 {"only_local", false}});
}

}  // namespace lumra::telegram
