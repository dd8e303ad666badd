/*
 * Builds a window with a message above an embedded Qt file dialog and turns its outcome into one
 * call of the completion. Either the inner dialog finishes or the window itself is closed, and
 * both handlers share the completion, so whichever comes first uses it up.
 */
#include "platform/messages_folder/file_dialog_folder_panel.h"

#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace lumra::platform {

QDialog* FileDialogFolderPanel::createDialog(
    const FolderPanelOptions& options,
    std::function<void(std::optional<QString> folder)> completion) {
  auto* panel = new QDialog;
  // The panel frees itself and its children once closed; show() keeps no pointer to it.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowTitle(options.title);
  auto* layout = new QVBoxLayout(panel);
  auto* message = new QLabel(options.message, panel);
  message->setWordWrap(true);
  layout->addWidget(message);

  // Qt's own dialog, embedded, so the message sits above it as in the system panel.
  auto* files = new QFileDialog(panel, options.title, options.startFolder);
  // A QFileDialog is a window of its own by default; this makes it a plain child that the layout
  // can hold.
  files->setWindowFlags(Qt::Widget);
  files->setOption(QFileDialog::DontUseNativeDialog);
  files->setOption(QFileDialog::ShowDirsOnly);
  files->setFileMode(QFileDialog::Directory);
  files->setAcceptMode(QFileDialog::AcceptOpen);
  files->setOption(QFileDialog::ReadOnly);  // no new folders
  files->setLabelText(QFileDialog::Accept, options.prompt);
  layout->addWidget(files);

  auto done = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(completion));
  QObject::connect(files, &QFileDialog::finished, panel, [panel, files, done](int result) {
    const auto chosen = files->selectedFiles();
    // Taken out and cleared before close(), because closing makes the panel emit finished too, and
    // its handler would otherwise answer with no folder first.
    auto answer = *done;
    *done = nullptr;
    panel->close();
    if (!answer) return;
    if (result == QDialog::Accepted && !chosen.isEmpty()) return answer(chosen.first());
    answer(std::nullopt);
  });
  // Covers the window being closed without the inner dialog finishing, which counts as a cancel.
  QObject::connect(panel, &QDialog::finished, panel, [done](int) {
    if (auto answer = *done) {
      *done = nullptr;
      answer(std::nullopt);
    }
  });
  return panel;
}

void FileDialogFolderPanel::show(const FolderPanelOptions& options,
                                 std::function<void(std::optional<QString> folder)> completion) {
  createDialog(options, std::move(completion))->show();
}

}  // namespace lumra::platform
