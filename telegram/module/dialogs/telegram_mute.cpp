/*
 * Converts between Telegram's seconds left of a mute and the app's setting, with the current time
 * passed in by the caller.
 */
#include "telegram/module/dialogs/telegram_mute.h"

#include <cstdlib>

namespace lumra::telegram {

core::DialogNotificationSettings TelegramMute::appSettings(core::UnifiedObjectId dialogId,
                                                           int muteFor, const QDateTime& now) {
  if (muteFor == 0) return {std::move(dialogId), false};
  return {std::move(dialogId), muteFor >= kForGood, now.addSecs(muteFor)};
}

int TelegramMute::muteFor(const core::DialogNotificationSettings& settings, const QDateTime& now) {
  if (!settings.isMutedAt(now)) return 0;
  // Checked before the end time, as appSettings sets both for a long mute: 378432000 comes back as
  // kForever.
  if (settings.muted) return kForever;
  return static_cast<int>(now.msecsTo(*settings.mutedUntil) / 1000);
}

bool TelegramMute::isEcho(int muteFor, int telegramMuteFor) {
  return std::abs(muteFor - telegramMuteFor) <= 1;
}

}  // namespace lumra::telegram
