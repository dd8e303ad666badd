/*
 * Reads title and photo from the group's record at each call, so nothing is copied that could go
 * stale, and passes the record's changes on to listeners.
 */
#include "features/groups/group_dialog_info.h"

namespace lumra::features {

GroupDialogInfo::GroupDialogInfo(GroupsRepository::Groups::Holder& group,
                                 std::optional<QString> titleUntilLoaded)
    : _group(group),
      _titleUntilLoaded(std::move(titleUntilLoaded)),
      _subscription(group.listen([this](const auto&) { notifyListeners(); })) {}

std::optional<QString> GroupDialogInfo::title() const {
  if (const auto& group = _group.value()) return group->name();
  // Used only without a record; a loaded one always wins.
  return _titleUntilLoaded;
}

std::optional<core::DialogAvatar> GroupDialogInfo::avatar() const {
  if (const auto& group = _group.value()) return group->photoProvider();
  return std::nullopt;
}

}  // namespace lumra::features
