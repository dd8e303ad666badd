#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace lumra::platform {

// The system clipboard as the clipboard watcher's worker reads it. Implementations are safe
// to call from any thread; a failure throws.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  // Paths of the files on the clipboard, empty when it holds none.
  virtual QStringList files() const = 0;
  // The image on the clipboard as encoded bytes, none when it holds no image.
  virtual std::optional<QByteArray> image() const = 0;
};

}  // namespace lumra::platform
