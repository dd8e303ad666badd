/*
 * Normalises locale codes through two replacement tables and builds the locale name from the
 * result.
 */
#include "core/l10n/app_locale.h"

#include <QHash>

namespace lumra::core {

namespace {
const QHash<QString, QString> kDeprecatedLanguages{
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
const QHash<QString, QString> kDeprecatedCountries{{"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"},
                                                   {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};
}  // namespace

AppLocale AppLocale::canonical() const {
  // Case is fixed first because the table keys are lower-case languages and upper-case countries:
  // "IW" and "il" become "he" and "IL". A code without an entry is its own default.
  const QString language = languageCode.toLower();
  const QString country = countryCode.toUpper();
  return {kDeprecatedLanguages.value(language, language),
          kDeprecatedCountries.value(country, country)};
}

QString AppLocale::name() const {
  const AppLocale locale = canonical();
  if (locale.countryCode.isEmpty()) return locale.languageCode;
  return locale.languageCode + '_' + locale.countryCode;
}

}  // namespace lumra::core
