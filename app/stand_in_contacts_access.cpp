/*
 * Keeps one permission string in the preferences and answers the contacts import from it, which
 * ends without error but brings nothing when authorized.
 */
#include "app/stand_in_contacts_access.h"

#include <QUrl>

#include "core/errors.h"

namespace lumra::app {

QCoro::Task<QString> StandInContactsAccess::authorizationStatus() {
  co_return _preferences.value(kPermissionKey, QStringLiteral("notDetermined")).toString();
}

QCoro::Task<> StandInContactsAccess::requestPermission() {
  // The system asks only once; a later request keeps the first answer.
  if (!_preferences.contains(kPermissionKey)) _preferences.setValue(kPermissionKey, kAuthorized);
  co_return;
}

QCoro::Task<> StandInContactsAccess::fetchDeviceContacts(bool directToSettings) {
  co_await requestPermission();
  // An answer already stored is kept by the request above, so a value other than kAuthorized still
  // reaches the throw.
  if (co_await authorizationStatus() == QLatin1String(kAuthorized)) co_return;
  if (directToSettings) _urlOpener.openUrl(QUrl(QString::fromLatin1(kPrivacyPane)));
  throw core::Error("No permission to access contacts");
}

}  // namespace lumra::app
