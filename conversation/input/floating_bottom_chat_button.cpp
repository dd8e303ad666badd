/*
 * Sets up the themed base button as a compact, secondary one with small muted text that takes no
 * keyboard focus.
 */
#include "conversation/input/floating_bottom_chat_button.h"

#include "core/ui/theme.h"

namespace lumra::conversation {

FloatingBottomChatButton::FloatingBottomChatButton(const QString& label,
                                                   std::function<void()> onPressed, bool visible,
                                                   QWidget* parent)
    : core::ui::Button(label, core::ui::ButtonVariant::secondary, parent) {
  const auto& theme = core::ui::appTheme();
  setButtonSize(core::ui::ButtonSize::compact);
  setFont(theme.typography.font(core::ui::TextSize::xs));
  setTextColor(theme.colors.mutedForeground);
  setFocusPolicy(Qt::NoFocus);
  // Calling an empty std::function throws, so without a callback a click does nothing.
  connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  // Hiding it explicitly keeps it hidden when its parent is shown later.
  setVisible(visible);
}

}  // namespace lumra::conversation
