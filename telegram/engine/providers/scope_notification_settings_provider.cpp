/*
 * Loads the notification settings of the three scopes one by one after authorisation and publishes
 * them as a single state only when all have arrived. From then on each
 * updateScopeNotificationSettings replaces one scope in a copy of the current state, which is
 * reported as the new one. The first load also completes the initial-state future.
 */
#include "telegram/engine/providers/scope_notification_settings_provider.h"

#include <array>

#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// scopeOf pairs these with the struct's fields by position, so a change of order here needs the
// same change there.
constexpr std::array<const char*, 3> kScopes = {"notificationSettingsScopeChannelChats",
                                                "notificationSettingsScopeGroupChats",
                                                "notificationSettingsScopePrivateChats"};

// The result points into `all` and is valid only as long as that object; an unknown scope gives
// nullptr.
json* scopeOf(AllScopesNotificationSettings& all, std::string_view scope) {
  if (scope == kScopes[0]) return &all.channels;
  if (scope == kScopes[1]) return &all.groups;
  if (scope == kScopes[2]) return &all.privateChats;
  return nullptr;
}
}  // namespace

QCoro::Task<> ScopeNotificationSettingsProvider::onAuthorized() {
  auto alive = lifetime();
  const std::optional<TdlibToolbox> toolbox = box();
  AllScopesNotificationSettings loaded;
  // Without a toolbox the loop ends at once and the load fails like one with a bad answer.
  bool complete = bool(toolbox);
  // One after the other, as TDLib is asked for each scope in turn.
  for (const char* scope : kScopes) {
    if (!complete) break;
    json request = {{"@type", "getScopeNotificationSettings"}, {"scope", {{"@type", scope}}}};
    const auto answer = co_await toolbox->invoke(std::move(request));
    // Checked after each wait: once the provider is gone the load ends quietly, with no exception
    // and no member touched.
    if (alive.expired()) co_return;
    // The first missing or wrong answer stops the loop, so later scopes are not requested. What
    // was gathered until then sits in the local `loaded` and is never reported.
    complete = answer && td::typeOf(*answer) == "scopeNotificationSettings";
    if (complete) *scopeOf(loaded, scope) = *answer;
  }
  if (!complete) {
    throw TdlibCoreException("Failed to get all scopes notification settings",
                             "ScopeNotificationSettingsProvider");
  }
  // Reported before the future completes, so code waiting on the future finds the loaded settings
  // in state(). Passed as a copy because the completer takes the original.
  reportState(loaded);
  // A later authorisation of the same client reloads; the first load stays the initial one.
  _initialState.complete(std::move(loaded));
}

void ScopeNotificationSettingsProvider::updatesListener(const TdObject& object) {
  const json& update = *object;
  if (td::typeOf(update) != "updateScopeNotificationSettings") return;
  const auto* current = std::get_if<AllScopesNotificationSettings>(&state());
  // Until the first load succeeds the state is NotReady and there is no full set to change, so the
  // update is passed over.
  if (!current) return;
  AllScopesNotificationSettings next = *current;
  json* scope = scopeOf(next, td::typeOf(td::objectField(update, "scope")));
  if (!scope) return;
  *scope = td::objectField(update, "notification_settings");
  reportState(std::move(next));
}

}  // namespace lumra::telegram
