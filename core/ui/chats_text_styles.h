#pragma once

#include <QColor>
#include <QFont>
#include <memory>

#include "core/ui/theme.h"

namespace lumra::core::ui {

// A font and the colour to draw it in.
struct ChatTextStyle {
  QFont font;
  QColor color;

  bool operator==(const ChatTextStyle&) const = default;
};

// The texts of a chat list row: the author in the primary colour, the message muted.
class DialogTileTextStyles {
 public:
  explicit DialogTileTextStyles(const Theme& theme);

  ChatTextStyle title;
  QColor messageAuthorColor;
  ChatTextStyle messageAuthor;
  QColor messageColor;
  ChatTextStyle message;
};

// The texts of a message view: the colours of the row swapped, plus links.
class MessageTextStyles {
 public:
  explicit MessageTextStyles(const Theme& theme);

  QColor messageAuthorColor;
  ChatTextStyle messageAuthor;
  QColor messageColor;
  ChatTextStyle message;
  QColor messageLinkColor;
  ChatTextStyle messageLink;
};

// The text styles every chat part reads, derived from one theme. Each group is built on first
// use and kept; copies share the groups already built.
class ChatsTextStyles {
 public:
  explicit ChatsTextStyles(Theme theme);

  const Theme& theme() const { return _state->theme; }
  const DialogTileTextStyles& dialogTile() const;
  const MessageTextStyles& message() const;

 private:
  struct State {
    Theme theme;
    std::unique_ptr<DialogTileTextStyles> dialogTile;
    std::unique_ptr<MessageTextStyles> message;
  };
  std::shared_ptr<State> _state;
};

}  // namespace lumra::core::ui
