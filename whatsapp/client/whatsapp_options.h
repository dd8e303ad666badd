#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

namespace lumra::whatsapp {

// Where the browser profile is kept.
struct AuthStrategyParams {
  QString clientId;
  QString dataPath;  // the folder under which the profile folder lives
};

struct PuppeteerOptions {
  QString executablePath;
  bool headless = true;
  QStringList args;  // extra browser switches
  // How long a started browser may take to announce its DevTools address.
  std::chrono::milliseconds launchTimeout{30'000};
};

// Where the web client lives.
struct WhatsappWebSettings {
  QString rootUrl = QStringLiteral("https://web.whatsapp.com/");
  QString homePageUrl = QStringLiteral("https://www.whatsapp.com/");
  // What a tab's address holds when it shows the web client.
  QString domain = QStringLiteral("web.whatsapp.com");
  // How long an operation's script may run in the page before its outcome counts as unknown.
  std::chrono::milliseconds pageCallTimeout{30'000};
};

// What the module hands to the worker, copied with its start message.
struct WhatsappOptions {
  AuthStrategyParams authStrategyParams;
  QString userAgent;
  PuppeteerOptions puppeteerOptions;
  WhatsappWebSettings web;

  // The module's values: the profile under "whatsapp-cache" in `cacheFolder`, the browser at
  // `executablePath`.
  static WhatsappOptions forModule(const QString& cacheFolder, const QString& executablePath);
};

}  // namespace lumra::whatsapp
