#pragma once

#include <QObject>
#include <mutex>

#include "platform/pasteboard.h"

class QClipboard;

namespace lumra::platform {

// Linux pasteboard over Qt's clipboard, which may only be touched on the GUI thread: a copy
// of the files and the image is taken there whenever the clipboard changes, and any thread
// reads that copy. Images the clipboard does not hold as PNG bytes are encoded as PNG.
// Create it on the GUI thread.
class QtClipboardPasteboard final : public Pasteboard {
 public:
  explicit QtClipboardPasteboard(QClipboard& clipboard);

  QStringList files() const override;
  std::optional<QByteArray> image() const override;

 private:
  void takeSnapshot();

  QClipboard& _clipboard;
  mutable std::mutex _mutex;
  QStringList _files;
  std::optional<QByteArray> _image;
  QObject _context;  // ends the change subscription with this object
};

}  // namespace lumra::platform
