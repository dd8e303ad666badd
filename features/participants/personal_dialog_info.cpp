/*
 * Derives a personal dialog's title and avatar from the person's holder on each call, keeping no
 * copy that could go stale.
 */
#include "features/participants/personal_dialog_info.h"

#include "features/participants/participant_entity_extension.h"

namespace lumra::features {

PersonalDialogInfo::PersonalDialogInfo(ParticipantsRepository::ParticipantsNotifier::Holder& person)
    : _person(person), _subscription(person.listen([this](const auto&) { notifyListeners(); })) {}

// A loaded person with an empty name gives empty text, not none.
std::optional<QString> PersonalDialogInfo::title() const {
  if (const auto& person = _person.value()) return person->displayName;
  return std::nullopt;
}

std::optional<core::DialogAvatar> PersonalDialogInfo::avatar() const {
  if (const auto& person = _person.value()) return photoProvider(*person);
  return std::nullopt;
}

}  // namespace lumra::features
