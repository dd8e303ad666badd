#pragma once

#include "core/dialogs/dialog_primary_info.h"
#include "features/groups/groups_repository.h"

namespace lumra::features {

// A group dialog's title and photo from its group record, told to listeners on every change
// of the record. The record's holder must outlive it.
class GroupDialogInfo final : public core::DialogPrimaryInfo {
 public:
  // `titleUntilLoaded` names the group while its record is not loaded (a row would otherwise
  // wait without a name for a record nobody asked for).
  explicit GroupDialogInfo(GroupsRepository::Groups::Holder& group,
                           std::optional<QString> titleUntilLoaded = std::nullopt);

  std::optional<QString> title() const override;
  std::optional<core::DialogAvatar> avatar() const override;
  bool isGroup() const override { return true; }

 private:
  const GroupsRepository::Groups::Holder& _group;
  std::optional<QString> _titleUntilLoaded;
  core::Subscription _subscription;
};

}  // namespace lumra::features
