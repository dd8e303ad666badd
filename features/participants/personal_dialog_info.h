#pragma once

#include "core/dialogs/dialog_primary_info.h"
#include "features/participants/participants_repository.h"

namespace lumra::features {

// A personal dialog's title and photo from the person's record, told to listeners on every
// change of it. The person's holder must outlive it.
class PersonalDialogInfo final : public core::DialogPrimaryInfo {
 public:
  explicit PersonalDialogInfo(ParticipantsRepository::ParticipantsNotifier::Holder& person);

  // None while the person is not loaded.
  std::optional<QString> title() const override;
  std::optional<core::DialogAvatar> avatar() const override;
  bool isGroup() const override { return false; }

 private:
  const ParticipantsRepository::ParticipantsNotifier::Holder& _person;
  core::Subscription _subscription;
};

}  // namespace lumra::features
