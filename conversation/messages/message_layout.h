#pragma once

#include <QWidget>

namespace lumra::conversation {

// The parts of one message row (views; the optional ones may be null).
struct MessageLayoutParts {
  QWidget* avatar = nullptr;
  QWidget* title = nullptr;
  QWidget* content = nullptr;
  QWidget* time = nullptr;
  QWidget* reply = nullptr;
  QWidget* reactions = nullptr;
  QWidget* status = nullptr;
};

// The row of a message: the author's avatar (or a 36-wide blank for later messages of a run),
// a column with the author's name, the quote, the content and the reactions, and the status and
// time at the end. It draws nothing itself.
class MessageLayout final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAvatarSize = 36;

  MessageLayout(MessageLayoutParts parts, bool showProfileInfo, bool hasAttachments,
                QWidget* parent = nullptr);

  // The 36-wide blank in place of the avatar; null while the avatar shows.
  QWidget* avatarBlank() const { return _blank; }

 private:
  QWidget* _blank = nullptr;
};

}  // namespace lumra::conversation
