#pragma once

#include <QString>
#include <optional>

#include "core/observable.h"

namespace lumra::core {

// The picture of a dialog: a local file path or a URL the image loader understands.
struct DialogAvatar {
  QString imageProvider;

  bool operator==(const DialogAvatar&) const = default;
};

// The observable title and picture of a dialog. The group flag only chooses how the avatar is
// drawn; filtering goes by the dialog's own isGroup.
class DialogPrimaryInfo : public ChangeNotifier {
 public:
  virtual std::optional<QString> title() const = 0;
  virtual std::optional<DialogAvatar> avatar() const = 0;
  virtual bool isGroup() const = 0;
};

// A fixed title, no picture: what a module knows before the app's records are bound.
class DefaultDialogPrimaryInfo final : public DialogPrimaryInfo {
 public:
  DefaultDialogPrimaryInfo(std::optional<QString> title, bool isGroup)
      : _title(std::move(title)), _isGroup(isGroup) {}

  std::optional<QString> title() const override { return _title; }
  std::optional<DialogAvatar> avatar() const override { return std::nullopt; }
  bool isGroup() const override { return _isGroup; }

 private:
  std::optional<QString> _title;
  bool _isGroup;
};

}  // namespace lumra::core
