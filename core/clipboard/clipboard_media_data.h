#pragma once

#include <QByteArray>
#include <QStringList>

namespace lumra::core {

// Media on the clipboard that a paste attaches instead of pasting text. Immutable once made,
// so one instance can travel from the watcher worker to the chat page and the event bus.
class ClipboardMediaData {
 public:
  virtual ~ClipboardMediaData() = default;
};

// One or more files (a file drop on the chat page uses the same record).
class ClipboardFilesData final : public ClipboardMediaData {
 public:
  explicit ClipboardFilesData(QStringList files) : files(std::move(files)) {}
  const QStringList files;
};

// An image, as the bytes the clipboard gives.
class ClipboardImageData final : public ClipboardMediaData {
 public:
  explicit ClipboardImageData(QByteArray bytes) : bytes(std::move(bytes)) {}
  const QByteArray bytes;
};

}  // namespace lumra::core
