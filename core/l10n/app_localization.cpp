/*
 * Picks the locale and installs its messages. load registers a table only for the exact name "en",
 * so pass it the result of resolve, which reduces "en_US" to "en".
 */
#include "core/l10n/app_localization.h"

#include <memory>

#include "core/l10n/message_catalogues.h"
#include "core/l10n/message_lookup.h"

namespace lumra::core {

S S::load(const AppLocale& locale) {
  const QString name = locale.name();
  // English is the only table there is; other names register nothing.
  if (name == QLatin1String("en") && !MessageCatalogues::isRegistered(name)) {
    // If another thread registers between the check and this call, the earlier table stays.
    MessageCatalogues::registerCatalogue(name, std::make_shared<const MessageLookup>());
  }
  MessageCatalogues::setDefaultLocale(name);
  return S(name);
}

bool AppLocalizationDelegate::isSupported(const AppLocale& locale) {
  return locale.canonical().languageCode == QLatin1String("en");
}

AppLocale AppLocalizationDelegate::resolve(const AppLocale& systemLocale) {
  const auto supported = supportedLocales();
  for (const AppLocale& locale : supported) {
    if (locale.languageCode == systemLocale.canonical().languageCode) return locale;
  }
  return supported.first();
}

}  // namespace lumra::core
