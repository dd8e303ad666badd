#include "plugin/reply_service.h"

#include "plugin/deeplink_service.h"
#include "plugin/element_finder.h"
#include "plugin/key_simulator.h"
#include "plugin/message_sender_servise.h"
#include "plugin/pause.h"
#include "plugin/selected_message.h"

namespace lumra::plugin {

void ReplyService::addReply(const platform::PluginPlatform& platform, const QString& to,
                            const QString& with) {
  DeeplinkService::openMessage(platform, to);
  pause(std::chrono::milliseconds(100));
  const auto app = ElementFinder::getOpenedIMessageWindow(platform);
  if (!app) return;
  const auto message = findSelectedMessage(platform, *app);
  if (!message) return;
  ElementFinder::performAction(platform, *message, QStringLiteral("Reply"));
  // Showing and cancelling the message's menu leaves the input of the reply focused.
  platform.accessibility.performAction(*message, QStringLiteral("AXShowMenu"));
  if (const auto menu = ElementFinder::findPopupMenu(platform))
    platform.accessibility.performAction(*menu, QStringLiteral("AXCancel"));
  MessageSenderServise::sendMessageInCurrentChat(platform, with);
  KeySimulator::press(platform, KeySimulator::kEscape);
}

}  // namespace lumra::plugin
