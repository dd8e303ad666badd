#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/dialogs/dialog_records.h"
#include "core/events/app_events_repository.h"
#include "core/ui/network_image_cache.h"
#include "core/user/user_repository.h"
#include "features/participants/participants_repository.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::conversation {

// What message rows read from the scopes; a chat view hands the same to all its rows.
struct MessageRowServices {
  core::AppEventsRepository& appEvents;
  core::ChatModulesAggregator& aggregator;
  features::ParticipantsRepository& participants;
  // The signed-in user's profile (`UserRepository.userNotifier`).
  core::FutureNotifier<std::optional<core::UserEntity>>& user;
  // The user's profile photo, fetched once per address.
  core::ui::NetworkImageCache& images;
  platform::UrlOpener& urlOpener;
  // The system's time pattern, for the rows' times.
  QString timePattern;
  // What a Telegram chat that posts binds its title to; none leaves the chat's own title.
  core::DialogRecords* dialogRecords = nullptr;
};

}  // namespace lumra::conversation
