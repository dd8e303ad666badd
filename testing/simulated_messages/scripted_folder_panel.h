#pragma once

#include <QTimer>
#include <vector>

#include "platform/messages_folder/folder_panel.h"

namespace lumra::testing {

// A folder panel played by the test: it keeps what each panel showed and closes, from the event
// loop, with `choice` (none cancels), or stays open until `close` when `stayOpen` is set.
class ScriptedFolderPanel final : public platform::FolderPanel {
 public:
  void show(const platform::FolderPanelOptions& options,
            std::function<void(std::optional<QString>)> completion) override {
    shown.push_back(options);
    _open.push_back(std::move(completion));
    if (!stayOpen) QTimer::singleShot(0, [this, choice = choice] { close(choice); });
  }

  // Closes the oldest open panel with `folder` (none cancels).
  void close(std::optional<QString> folder) {
    if (_open.empty()) return;
    auto completion = std::move(_open.front());
    _open.erase(_open.begin());
    completion(std::move(folder));
  }

  std::optional<QString> choice;
  bool stayOpen = false;
  std::vector<platform::FolderPanelOptions> shown;

 private:
  std::vector<std::function<void(std::optional<QString>)>> _open;
};

}  // namespace lumra::testing
