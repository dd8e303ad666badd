#pragma once

#include "core/dialogs/dialog_primary_info.h"
#include "features/groups/groups_repository.h"

namespace lumra::features {

// A group dialog's title and photo from its group record, told to listeners on every change
// of the record. The record's holder must outlive it.
class GroupDialogInfo final : public core::DialogPrimaryInfo {
 public:
  explicit GroupDialogInfo(GroupsRepository::Groups::Holder& group);

  // None while the record is not loaded.
  std::optional<QString> title() const override;
  std::optional<core::DialogAvatar> avatar() const override;
  bool isGroup() const override { return true; }

 private:
  const GroupsRepository::Groups::Holder& _group;
  core::Subscription _subscription;
};

}  // namespace lumra::features
