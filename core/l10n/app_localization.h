#pragma once

#include <QList>
#include <QString>

#include "core/l10n/app_locale.h"

namespace lumra::core {

// The application's catalogue class. `load` registers the English table for the locale's
// name unless one is registered already, and makes that name the default locale.
class S {
 public:
  static S load(const AppLocale& locale);

  const QString& localeName() const { return _localeName; }

 private:
  explicit S(QString localeName) : _localeName(std::move(localeName)) {}
  QString _localeName;
};

// What the application root lists first among its catalogues: English only.
class AppLocalizationDelegate {
 public:
  static QList<AppLocale> supportedLocales() { return {AppLocale{"en", {}}}; }
  static bool isSupported(const AppLocale& locale);
  // The supported locale for the system's: the one of the same language, else the first.
  static AppLocale resolve(const AppLocale& systemLocale);
  static S load(const AppLocale& locale) { return S::load(locale); }
  static bool shouldReload() { return false; }
};

}  // namespace lumra::core
