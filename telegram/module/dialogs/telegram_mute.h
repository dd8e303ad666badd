#pragma once

#include <QDateTime>

#include "core/chat_model/dialog_notification_settings.h"

namespace lumra::telegram {

// How a Telegram chat's mute_for (seconds left) and the app's mute setting of its dialog map
// onto each other.
struct TelegramMute {
  // What Telegram takes for "muted for good".
  static constexpr int kForever = 378'432'000;
  // From here on a Telegram mute counts as for good in the app.
  static constexpr int kForGood = 365 * 24 * 60 * 60;

  // A timed mute keeps its end and leaves muted unset, so it ends in the app when it ends in
  // Telegram.
  static core::DialogNotificationSettings appSettings(core::UnifiedObjectId dialogId, int muteFor,
                                                      const QDateTime& now);
  // The mute_for to send for the app's setting: 0 unmuted, kForever for good, else the whole
  // seconds left.
  static int muteFor(const core::DialogNotificationSettings& settings, const QDateTime& now);
  // Whether `muteFor` only repeats what Telegram has: the seconds left of its own mute, read
  // back a moment later, come out one lower.
  static bool isEcho(int muteFor, int telegramMuteFor);
};

}  // namespace lumra::telegram
