#pragma once

#include <QDialog>

#include "platform/messages_folder/folder_panel.h"

namespace lumra::platform {

// The folder panel as a Qt file dialog that picks one folder, with the message above it.
class FileDialogFolderPanel final : public FolderPanel {
 public:
  void show(const FolderPanelOptions& options,
            std::function<void(std::optional<QString> folder)> completion) override;

  // The panel's window, not yet shown; `completion` runs once when it closes.
  static QDialog* createDialog(const FolderPanelOptions& options,
                               std::function<void(std::optional<QString> folder)> completion);
};

}  // namespace lumra::platform
