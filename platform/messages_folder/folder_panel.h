#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace lumra::platform {

struct FolderPanelOptions {
  QString title;
  QString message;
  QString prompt;  // the confirming button
  QString startFolder;
};

// The system's panel for choosing one existing folder, shown without blocking.
class FolderPanel {
 public:
  virtual ~FolderPanel() = default;

  // Returns at once; `completion` runs on the GUI thread when the panel closes, with the chosen
  // folder or none when the user cancelled.
  virtual void show(const FolderPanelOptions& options,
                    std::function<void(std::optional<QString> folder)> completion) = 0;
};

}  // namespace lumra::platform
