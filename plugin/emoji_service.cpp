#include "plugin/emoji_service.h"

#include "plugin/action_errors.h"
#include "plugin/deeplink_service.h"
#include "plugin/element_finder.h"
#include "plugin/pause.h"
#include "plugin/selected_message.h"

namespace lumra::plugin {

void EmojiService::permormEmoji(const platform::PluginPlatform& platform, const QString& to,
                                const QString& with) {
  DeeplinkService::openMessage(platform, to);
  pause(std::chrono::milliseconds(100));
  const auto app = ElementFinder::getOpenedIMessageWindow(platform);
  if (!app) return;
  const auto message = findSelectedMessage(platform, *app);
  if (!message) throw EmojiError(QStringLiteral("Selected message not found"));
  try {
    ElementFinder::performAction(platform, *message, with);
  } catch (const ActionError& error) {
    throw EmojiError(QStringLiteral("Failed to perform emoji action: ") + error.message());
  }
}

}  // namespace lumra::plugin
