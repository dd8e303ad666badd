#pragma once

#include <QColor>
#include <QFont>

#include "core/ui/chats_text_styles.h"

namespace lumra::telegram {

// The styles a Telegram text is drawn with.
struct FormattedTextStyle {
  core::ui::ChatTextStyle textStyle;
  QColor linkColor;
  QColor quoteBackgroundColor;
  QColor quoteTextColor;

  // The message text and link colour of the chat styles; quotes in the theme's secondary and
  // primary colours.
  static FormattedTextStyle forMessage(const core::ui::ChatsTextStyles& styles);
};

}  // namespace lumra::telegram
