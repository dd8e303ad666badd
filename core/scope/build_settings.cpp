#include "core/scope/build_settings.h"

namespace lumra::core {

BuildSettings BuildSettings::fromBuild() {
  return {
      .googleClientId = QStringLiteral(LUMRA_GOOGLE_CLIENT_ID),
      .analyticsHost = QUrl(QStringLiteral(LUMRA_ANALYTICS_HOST)),
      .updateFeedHost = QUrl(QStringLiteral(LUMRA_UPDATE_FEED_HOST)),
      .crashReports =
          {
              .apiKey = QStringLiteral(LUMRA_CRASH_API_KEY),
              .appId = QStringLiteral(LUMRA_CRASH_APP_ID),
              .messagingSenderId = QStringLiteral(LUMRA_CRASH_MESSAGING_SENDER_ID),
              .projectId = QStringLiteral(LUMRA_CRASH_PROJECT_ID),
              .storageBucket = QStringLiteral(LUMRA_CRASH_STORAGE_BUCKET),
              .appleClientId = QStringLiteral(LUMRA_CRASH_APPLE_CLIENT_ID),
              .appleBundleId = QStringLiteral(LUMRA_CRASH_APPLE_BUNDLE_ID),
          },
  };
}

}  // namespace lumra::core
