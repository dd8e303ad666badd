/*
 * Builds the icon buttons beside the message input and swaps the send button as the sending mode
 * changes. `InputIconButton` does the drawing and runs the press callback; the send and attachment
 * buttons only give it a glyph and a name, and the send-later button wraps one with a tooltip and
 * a context menu. `SendView` keeps the two callbacks and hands them to whichever button it builds,
 * comparing the requested state with the one shown to decide whether a new button is needed.
 */
#include "conversation/text_fields/input_buttons.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/context_menu.h"
#include "core/ui/theme.h"
#include "core/ui/tooltip.h"
#include "core/utils/utils.h"

namespace lumra::conversation {

namespace {
constexpr char32_t kSendGlyph = 0xF6B9;        // send-fill
constexpr char32_t kClockGlyph = 0xF293;       // clock
constexpr char32_t kAttachmentGlyph = 0xF4B3;  // paperclip
constexpr qreal kDisabledOpacity = 0.4;
}  // namespace

InputIconButton::InputIconButton(char32_t glyph, QString name, bool enabled,
                                 std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph) {
  setAccessibleName(std::move(name));
  // Pressing the button leaves the keyboard focus where it is, so the user can go on typing.
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kSize, kSize);
  // An empty callback disables the button whatever `enabled` says. The callback is connected only
  // when the button starts out enabled, so enabling it later would not make it run `onPressed`.
  setEnabled(enabled && onPressed);
  if (isEnabled()) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this,
            [onPressed = std::move(onPressed)] { onPressed(); });
  }
}

void InputIconButton::paintEvent(QPaintEvent*) {
  const auto& colors = core::ui::appTheme().colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The hover background is drawn before the opacity is set and only for an enabled button; the
  // fading therefore affects just the glyph.
  if (isEnabled() && underMouse()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.accent);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
  painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
  painter.setFont(core::BootstrapIcons::app().font(kGlyphSize));
  painter.setPen(isDown() ? colors.primary : colors.foreground);
  painter.drawText(rect(), Qt::AlignCenter, core::BootstrapIcons::glyph(_glyph));
}

SendMessageButton::SendMessageButton(bool enabled, std::function<void()> onPressed, QWidget* parent)
    : InputIconButton(kSendGlyph, QStringLiteral("Send"), enabled, std::move(onPressed), parent) {}

AttachmentButton::AttachmentButton(std::function<void()> onPressed, QWidget* parent)
    : InputIconButton(kAttachmentGlyph, QStringLiteral("Attach a file"), true, std::move(onPressed),
                      parent) {}

QString SendMessageLaterButton::tooltipText(const QDateTime& sendAt,
                                            core::SendLaterMessageType type) {
  auto text = QStringLiteral("Send later at ") + core::Utils::getScheduledMessageTime(sendAt);
  if (type == core::SendLaterMessageType::ifNoReply) text += QStringLiteral(" (if no reply)");
  return text;
}

SendMessageLaterButton::SendMessageLaterButton(bool enabled, std::function<void()> onPressed,
                                               std::function<void()> onSendNow, QDateTime sendAt,
                                               core::SendLaterMessageType type, QWidget* parent)
    : QWidget(parent),
      _button(new InputIconButton(kClockGlyph, QStringLiteral("Send later"), enabled,
                                  std::move(onPressed))) {
  _menu = new core::ui::ContextMenu(
      _button,
      {core::ui::MenuItem{.label = QStringLiteral("Send Now"), .onSelected = std::move(onSendNow)}},
      enabled, this);
  _tooltip = core::ui::Tooltip::attach(_button, tooltipText(sendAt, type));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout holds the menu widget, which was given the button, and not the button itself.
  layout->addWidget(_menu);
  setFixedSize(InputIconButton::kSize, InputIconButton::kSize);
}

SendView::SendView(std::function<void()> onSend, std::function<void()> onSendLater,
                   QWidget* parent)
    : QWidget(parent), _onSend(std::move(onSend)), _onSendLater(std::move(onSendLater)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void SendView::setState(bool enabled, const std::optional<core::EnableSendLaterMessageMode>& mode) {
  // Only the parts of the mode that affect the button are kept for comparison, so a change in any
  // other field of `mode` does not replace it.
  const Shown shown{enabled, mode ? std::optional(mode->sendDate) : std::nullopt,
                    mode ? std::optional(mode->type) : std::nullopt};
  // The check on `_button` makes the first call build one even if the state equals a default
  // `Shown`, as with false and no mode.
  if (_button && shown == _shown) return;
  _shown = shown;
  delete _button;
  if (mode)
    _button = new SendMessageLaterButton(enabled, _onSendLater, _onSend, mode->sendDate, mode->type);
  else
    _button = new SendMessageButton(enabled, _onSend);
  layout()->addWidget(_button);
}

}  // namespace lumra::conversation
