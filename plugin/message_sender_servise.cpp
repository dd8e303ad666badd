/*
 * Sends by driving the Messages window: it finds the input, focuses it, fills it if asked and
 * presses Return. Short pauses between the steps let the app catch up.
 */
#include "plugin/message_sender_servise.h"

#include "plugin/action_errors.h"
#include "plugin/element_finder.h"
#include "plugin/key_simulator.h"
#include "plugin/pause.h"

namespace lumra::plugin {

SendOutcome MessageSenderServise::sendMessageInCurrentChat(const platform::PluginPlatform& platform,
                                                           const std::optional<QString>& message) {
  const auto app = ElementFinder::getOpenedIMessageWindow(platform);
  if (!app) return SendOutcome::messagesNotRunning;
  const auto input = ElementFinder::findElement(platform, *app, QStringLiteral("AXTextField"),
                                                QStringLiteral("Message"), std::nullopt);
  if (!input) return SendOutcome::noInput;
  auto& ax = platform.accessibility;
  ax.setAttributeValue(*input, QStringLiteral("AXFocused"), true);
  pause(std::chrono::milliseconds(20));
  // Without a message the text already in the input is sent, as after a compose link.
  if (message) {
    ax.setAttributeValue(*input, QStringLiteral("AXValue"), *message);
    pause(std::chrono::milliseconds(50));
  }
  try {
    // An open menu would take the Return, so Escape closes it first. Both presses share the try
    // block, as either can find another app in front.
    if (ElementFinder::findPopupMenu(platform)) {
      KeySimulator::press(platform, KeySimulator::kEscape);
      pause(std::chrono::milliseconds(50));
    }
    KeySimulator::press(platform, KeySimulator::kReturn);
  } catch (const NotFrontmostError&) {
    // Left typed, the text would go out with whatever Return comes next.
    ax.setAttributeValue(*input, QStringLiteral("AXValue"), QString());
    throw;
  }
  return SendOutcome::returnPressed;
}

}  // namespace lumra::plugin
