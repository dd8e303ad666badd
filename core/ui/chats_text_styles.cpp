/*
 * Turns a theme into the fonts and colours of chat list rows and message views. A helper takes the
 * theme's small font, overrides its pixel size and pairs it with a colour, and both style groups
 * are made from such pairs. ChatsTextStyles holds the theme and the groups in one shared state and
 * fills in a group when it is first asked for.
 */
#include "core/ui/chats_text_styles.h"

#include <utility>

#include "core/ui/painting.h"

namespace lumra::core::ui {
namespace {

constexpr int kTileTitleSize = 14;
constexpr int kTileMessageSize = 12;
constexpr int kMessageSize = 13;
constexpr double kTileTitleOpacity = 0.95;

ChatTextStyle style(const Theme& theme, QColor color, int pixelSize,
                    QFont::Weight weight = QFont::Normal) {
  QFont font = theme.typography.font(TextSize::sm, weight);
  font.setPixelSize(pixelSize);
  return {font, std::move(color)};
}

}  // namespace

// Members initialise in the order of their declaration, so each plain colour must stay declared
// above the style that reads it.
DialogTileTextStyles::DialogTileTextStyles(const Theme& theme)
    : title(style(theme, withOpacity(theme.colors.primary, kTileTitleOpacity), kTileTitleSize,
                  QFont::Medium)),
      messageAuthorColor(theme.colors.primary),
      messageAuthor(style(theme, messageAuthorColor, kTileMessageSize)),
      messageColor(theme.colors.mutedForeground),
      message(style(theme, messageColor, kTileMessageSize)) {}

MessageTextStyles::MessageTextStyles(const Theme& theme)
    : messageAuthorColor(theme.colors.mutedForeground),
      messageAuthor(style(theme, messageAuthorColor, kMessageSize, QFont::Medium)),
      messageColor(theme.colors.primary),
      message(style(theme, messageColor, kMessageSize)),
      messageLinkColor(theme.colors.chart1),
      messageLink(style(theme, messageLinkColor, kMessageSize)) {
  messageLink.font.setUnderline(false);
}

ChatsTextStyles::ChatsTextStyles(Theme theme)
    : _state(std::make_shared<State>(State{std::move(theme), nullptr, nullptr})) {}

// The method can be const because only the pointer is const, not the state behind it. The
// reference lasts as long as some copy holds that state.
const DialogTileTextStyles& ChatsTextStyles::dialogTile() const {
  if (!_state->dialogTile)
    _state->dialogTile = std::make_unique<DialogTileTextStyles>(_state->theme);
  return *_state->dialogTile;
}

const MessageTextStyles& ChatsTextStyles::message() const {
  if (!_state->message) _state->message = std::make_unique<MessageTextStyles>(_state->theme);
  return *_state->message;
}

}  // namespace lumra::core::ui
