/*
 * Presets the general message input with a fixed font, placeholder and line limit, leaving all
 * behaviour to the base class.
 */
#include "conversation/text_fields/new_message_input_widget.h"

#include "core/ui/theme.h"

namespace lumra::conversation {

// Starts from the theme's small font and replaces only its size. It has to be static, because the
// constructor calls it for the base class's config, before this object's own part exists.
QFont NewMessageInputWidget::textFont() {
  auto font = core::ui::appTheme().typography.font(core::ui::TextSize::sm);
  font.setPixelSize(kFontPixelSize);
  return font;
}

NewMessageInputWidget::NewMessageInputWidget(core::AppSettingsRepository& settings,
                                             SpellCheckService& spellCheck, bool enabled,
                                             QWidget* sendView, QWidget* attachmentButton,
                                             bool autofocus, QWidget* parent)
    : MessageInputWidget(settings, spellCheck,
                         {.enabled = enabled,
                          .leading = attachmentButton,
                          .trailing = sendView,
                          .font = textFont(),
                          .placeholder = QStringLiteral("Press enter to start typing"),
                          .maxLines = kMaxLines,
                          .keepArrowKeys = false,
                          .autofocus = autofocus},
                         parent) {}

}  // namespace lumra::conversation
