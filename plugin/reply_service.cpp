#include "plugin/reply_service.h"

#include "plugin/action_errors.h"
#include "plugin/element_finder.h"
#include "plugin/key_simulator.h"
#include "plugin/message_sender_servise.h"
#include "plugin/opened_message.h"

namespace lumra::plugin {

void ReplyService::addReply(const platform::PluginPlatform& platform, const QString& to,
                            const QString& with) {
  const auto opened = openMessage(platform, to);
  if (!opened.selected) return;
  const auto& message = *opened.selected;
  ElementFinder::performAction(platform, message, QStringLiteral("Reply"));
  // Showing and cancelling the message's menu leaves the input of the reply focused.
  platform.accessibility.performAction(message, QStringLiteral("AXShowMenu"));
  if (const auto menu = ElementFinder::findPopupMenu(platform))
    platform.accessibility.performAction(*menu, QStringLiteral("AXCancel"));
  MessageSenderServise::sendMessageInCurrentChat(platform, with);
  try {
    KeySimulator::press(platform, KeySimulator::kEscape);
  } catch (const NotFrontmostError&) {
    // The reply went out with Return; only leaving its thread was held back.
  }
}

}  // namespace lumra::plugin
