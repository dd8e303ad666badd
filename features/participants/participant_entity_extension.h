#pragma once

#include <optional>

#include "core/chat_model/participant_entity.h"
#include "core/dialogs/dialog_primary_info.h"

namespace lumra::features {

// The name as shown: a phone number used as a name is formatted, anything else stays as is.
QString formattedDisplayName(const core::ParticipantEntity& person);
// The image at the person's photo path; none without a photo.
std::optional<core::DialogAvatar> photoProvider(const core::ParticipantEntity& person);

}  // namespace lumra::features
