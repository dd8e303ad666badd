#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumra::platform {

struct BookmarkCreation {
  QByteArray data{};
  std::optional<QString> error{};  // the platform error's description
};

struct BookmarkResolution {
  QString path{};
  bool stale = false;
  std::optional<QString> error{};  // the platform error's description
};

// Bookmarks that keep a sandboxed app's access to a folder the user chose, across launches.
class Bookmarks {
 public:
  virtual ~Bookmarks() = default;

  virtual BookmarkCreation create(const QString& folder) = 0;
  virtual BookmarkResolution resolve(const QByteArray& data) = 0;
  // Opens access to a resolved folder for the rest of the process; false when refused.
  virtual bool startAccessing(const QString& folder) = 0;
};

}  // namespace lumra::platform
