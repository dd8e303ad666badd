#pragma once

#include "platform/messages_folder/messages_folder_access.h"

namespace lumra::platform {

// The Linux stand-in: the "panel" answers with a fixed folder (or is cancelled when there is
// none), and the grant is kept as the folder's path in a bookmark file.
class BookmarkMessagesFolderAccess final : public MessagesFolderAccess {
 public:
  // `panelChoice`: what the user picks in the panel; none plays a cancelled panel.
  BookmarkMessagesFolderAccess(QString bookmarkFile, std::optional<QString> panelChoice)
      : _bookmarkFile(std::move(bookmarkFile)), _panelChoice(std::move(panelChoice)) {}

  QCoro::Task<std::optional<QString>> restoreAccess() override;
  QCoro::Task<std::optional<QString>> requestAccess() override;

  int panelsShown() const { return _panelsShown; }

 private:
  QString _bookmarkFile;
  std::optional<QString> _panelChoice;
  int _panelsShown = 0;
};

}  // namespace lumra::platform
