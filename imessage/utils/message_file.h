#pragma once

#include <QString>
#include <QTemporaryDir>

namespace lumra::imessage {

// The text of one send as the file "imessage_message.txt" that the send script reads. It lies
// in a folder of its own that only the user can enter (the temporary folder may be shared),
// is created afresh so that no planted link is followed, and goes with this object.
class MessageFile {
 public:
  static constexpr char kFileName[] = "imessage_message.txt";

  // Writes `text` as UTF-8; fails with core::Error when the folder or the file cannot be made.
  explicit MessageFile(const QString& text);
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  const QString& path() const { return _path; }

 private:
  QTemporaryDir _folder;
  QString _path;
};

}  // namespace lumra::imessage
