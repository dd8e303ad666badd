#pragma once

#include "conversation/messages/message_row_services.h"
#include "conversation_fixture.h"

namespace lumra::testing {

// What message rows read, over the fake messengers of `ConversationFixture`.
struct RowServicesFixture {
  ConversationFixture fixture;
  core::FutureNotifier<std::optional<core::UserEntity>>& user = fixture.user;
  TempDir& images = fixture.images;
  core::ui::NetworkImageCache& imageCache = fixture.imageCache;
  platform::RecordingUrlOpener& opener = fixture.opener;
  conversation::MessageRowServices& services = *fixture.messageRows;
};

}  // namespace lumra::testing
