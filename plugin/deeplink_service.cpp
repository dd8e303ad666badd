#include "plugin/deeplink_service.h"

#include <QUrl>
#include <cstdio>

namespace lumra::plugin {

namespace {

// A guid or an address goes into the link as it is, except for the characters that would end
// or split its part of the query, the escape character itself and anything outside ASCII.
QString encodeLinkPart(const QString& text) {
  static const QByteArray kSeparators = "&=,#%";
  QString encoded;
  for (const char byte : text.toUtf8()) {
    const auto unit = static_cast<unsigned char>(byte);
    if (unit >= 0x80 || kSeparators.contains(byte)) {
      encoded += QStringLiteral("%%1").arg(unit, 2, 16, QLatin1Char('0')).toUpper();
    } else {
      encoded += QLatin1Char(byte);
    }
  }
  return encoded;
}

// What a URL query may hold unencoded beyond the unreserved characters.
constexpr char kQueryCharacters[] = "!$&'()*+,;=:@/?";

// The program and its arguments come in whole: literals inside a coroutine trip up the compiler.
QCoro::Task<> startOpenCommand(platform::ProcessRunner& processes, QString program,
                               QStringList arguments) {
  try {
    co_await processes.run(std::move(program), std::move(arguments));
  } catch (const std::exception& error) {
    std::printf("❌ Failed to run open command: %s\n", error.what());
    std::fflush(stdout);
  }
}

}  // namespace

QString DeeplinkService::messageLink(const QString& guid) {
  return QStringLiteral("sms://open?message-guid=") + encodeLinkPart(guid);
}

QString DeeplinkService::composeLink(const QStringList& buddies, const QString& message) {
  QStringList addresses;
  for (const auto& buddy : buddies) addresses << encodeLinkPart(buddy);
  return QStringLiteral("imessage:open?addresses=") + addresses.join(QLatin1Char(',')) +
         QStringLiteral("&body=") +
         QString::fromLatin1(QUrl::toPercentEncoding(message, kQueryCharacters));
}

void DeeplinkService::openMessage(const platform::PluginPlatform& platform, const QString& guid) {
  runDeepLink(platform, messageLink(guid));
}

void DeeplinkService::openComposeChat(const platform::PluginPlatform& platform,
                                      const QStringList& buddies, const QString& message) {
  runDeepLink(platform, composeLink(buddies, message));
}

void DeeplinkService::runDeepLink(const platform::PluginPlatform& platform, const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  if (url.isValid() && platform.workspace.openUrl(url)) return;
  launchOpenCommand(platform, link);
}

void DeeplinkService::launchOpenCommand(const platform::PluginPlatform& platform,
                                        const QString& link) {
  // Neither waited for nor read: the task runs on and frees itself.
  startOpenCommand(platform.processes, QStringLiteral("/usr/bin/open"), {link});
}

}  // namespace lumra::plugin
