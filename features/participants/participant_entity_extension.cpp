/*
 * Turns a person's stored name and photo path into what is displayed, reading the person without
 * changing it.
 */
#include "features/participants/participant_entity_extension.h"

#include "core/utils/utils.h"

namespace lumra::features {

QString formattedDisplayName(const core::ParticipantEntity& person) {
  if (core::Utils::isPhoneNumber(person.displayName))
    return core::Utils::tryFormatPhoneNumber(person.displayName);
  return person.displayName;
}

// An empty path counts as no photo, just like an unset one.
std::optional<core::DialogAvatar> photoProvider(const core::ParticipantEntity& person) {
  if (!person.photoLocalUrl || person.photoLocalUrl->isEmpty()) return std::nullopt;
  return core::DialogAvatar{*person.photoLocalUrl};
}

}  // namespace lumra::features
