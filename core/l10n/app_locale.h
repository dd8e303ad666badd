#pragma once

#include <QString>

namespace lumra::core {

// A locale as the UI asks for it: a language code and an optional country code.
struct AppLocale {
  QString languageCode;
  QString countryCode;

  // Deprecated codes replaced by their current ones ("iw" → "he", "BU" → "MM").
  AppLocale canonical() const;
  // The language alone without a country, else "language_COUNTRY", canonicalised.
  QString name() const;

  bool operator==(const AppLocale&) const = default;
};

}  // namespace lumra::core
