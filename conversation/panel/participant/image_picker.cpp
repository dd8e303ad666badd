/*
 * Opens a file dialog without blocking: the coroutine suspends until the dialog finishes, then
 * returns the chosen path or nothing.
 */
#include "conversation/panel/participant/image_picker.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace lumra::conversation {

QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent) {
  QPointer<QFileDialog> files =
      new QFileDialog(parent ? parent->window() : nullptr, QStringLiteral("Choose a picture"));
  files->setAttribute(Qt::WA_DeleteOnClose);
  files->setFileMode(QFileDialog::ExistingFile);
  files->setMimeTypeFilters(
      {"image/png", "image/jpeg", "image/gif", "image/webp", "application/octet-stream"});
  files->open();
  const int result = co_await qCoro(files.data(), &QFileDialog::finished);
  // The dialog can be destroyed during the wait, for example with its parent window, so the
  // guarded pointer is tested before its files are read.
  if (!files || result != QDialog::Accepted || files->selectedFiles().isEmpty())
    co_return std::nullopt;
  co_return files->selectedFiles().constFirst();
}

}  // namespace lumra::conversation
