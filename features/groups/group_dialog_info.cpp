#include "features/groups/group_dialog_info.h"

namespace lumra::features {

GroupDialogInfo::GroupDialogInfo(GroupsRepository::Groups::Holder& group)
    : _group(group), _subscription(group.listen([this](const auto&) { notifyListeners(); })) {}

std::optional<QString> GroupDialogInfo::title() const {
  if (const auto& group = _group.value()) return group->name();
  return std::nullopt;
}

std::optional<core::DialogAvatar> GroupDialogInfo::avatar() const {
  if (const auto& group = _group.value()) return group->photoProvider();
  return std::nullopt;
}

}  // namespace lumra::features
