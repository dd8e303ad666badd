/*
 * Builds a message's text style; the returned values fill `FormattedTextStyle` by position, so
 * they must follow its field order.
 */
#include "telegram/engine/text/formatted_text_style.h"

namespace lumra::telegram {

FormattedTextStyle FormattedTextStyle::forMessage(const core::ui::ChatsTextStyles& styles) {
  const auto& message = styles.message();
  const auto& colors = styles.theme().colors;
  return {message.message, message.messageLinkColor, colors.secondary, colors.primary};
}

}  // namespace lumra::telegram
