#pragma once

#include "conversation/messages/message_row_services.h"
#include "conversation_fixture.h"
#include "platform/url_opener/recording_url_opener.h"

namespace lumra::testing {

// What message rows read, over the fake messengers of `ConversationFixture`.
struct RowServicesFixture {
  ConversationFixture fixture;
  core::FutureNotifier<std::optional<core::UserEntity>> user;
  TempDir images;
  core::ui::NetworkImageCache imageCache{images.path()};
  platform::RecordingUrlOpener opener;
  conversation::MessageRowServices services{
      .appEvents = fixture.appEvents,
      .aggregator = *fixture.aggregator,
      .participants = fixture.participants,
      .user = user,
      .images = imageCache,
      .urlOpener = opener,
      .timePattern = "h:mm AP",
  };
};

}  // namespace lumra::testing
