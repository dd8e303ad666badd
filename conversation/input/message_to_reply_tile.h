#pragma once

#include <QWidget>
#include <functional>

namespace lumra::conversation {

// The strip above the input showing the message being answered (`preview`, the caller's quote
// box), with a button that cancels the reply.
class MessageToReplyTile final : public QWidget {
  Q_OBJECT
 public:
  static constexpr char32_t kReplyGlyph = 0xF520;

  MessageToReplyTile(QWidget* preview, std::function<void()> onClose, QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
