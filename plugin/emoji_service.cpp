/*
 * Reacts to a message by opening its link and running a named action on the element found
 * selected, turning a failed action into an EmojiError.
 */
#include "plugin/emoji_service.h"

#include "plugin/action_errors.h"
#include "plugin/element_finder.h"
#include "plugin/opened_message.h"

namespace lumra::plugin {

void EmojiService::permormEmoji(const platform::PluginPlatform& platform, const QString& to,
                                const QString& with) {
  const auto opened = openMessage(platform, to);
  // Without Messages the call returns quietly, before a missing selection could throw.
  if (!opened.messagesRunning) return;
  if (!opened.selected) throw EmojiError(QStringLiteral("Selected message not found"));
  try {
    ElementFinder::performAction(platform, *opened.selected, with);
  } catch (const ActionError& error) {
    throw EmojiError(QStringLiteral("Failed to perform emoji action: ") + error.message());
  }
}

}  // namespace lumra::plugin
