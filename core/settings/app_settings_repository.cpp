/*
 * Reads and writes boolean preferences by key and reports changes to listeners and analytics. The
 * named accessors go through getBoolValue and _setBoolValue, which hold the thread check. A setter
 * stores the value, then notifies, then sends its event if it has one, so listeners already read
 * the new value.
 */
#include "core/settings/app_settings_repository.h"

#include "core/gui_thread.h"

namespace lumra::core {

AppSettingsRepository::AppSettingsRepository(QSettings& preferences, AnalyticsRepository& analytics)
    : _preferences(preferences), _analytics(analytics) {}

// The default is returned without being stored, so changing it also affects users who never
// touched the setting.
bool AppSettingsRepository::getBoolValue(const QString& key, bool defaultValue) const {
  LUMRA_ASSERT_GUI_THREAD();
  return _preferences.value(key, defaultValue).toBool();
}

// The old value is not compared, so setting the same value again still notifies.
void AppSettingsRepository::_setBoolValue(const QString& key, bool value) {
  LUMRA_ASSERT_GUI_THREAD();
  // QSettings writes to disk later on its own; the new value is readable at once.
  _preferences.setValue(key, value);
  notifyListeners();
}

bool AppSettingsRepository::showMessengerIconAlways() const {
  // Off until switched on, unlike the three spelling settings, which default to true.
  return getBoolValue(kShowMessengerIconAlways, false);
}
bool AppSettingsRepository::correctSpellingAutomatically() const {
  return getBoolValue(kCorrectSpellingAutomatically, true);
}
bool AppSettingsRepository::checkGrammarWithSpelling() const {
  return getBoolValue(kCheckGrammarWithSpelling, true);
}
bool AppSettingsRepository::checkSpellingWhileTyping() const {
  return getBoolValue(kCheckSpellingWhileTyping, true);
}

// The one setter that sends no analytics event.
void AppSettingsRepository::setShowMessengerIconAlways(bool value) {
  _setBoolValue(kShowMessengerIconAlways, value);
}

void AppSettingsRepository::setCorrectSpellingAutomatically(bool value) {
  _setBoolValue(kCorrectSpellingAutomatically, value);
  value ? _analytics.correctSpellingAutomaticallyEnabledEvent()
        : _analytics.correctSpellingAutomaticallyDisabledEvent();
}

void AppSettingsRepository::setCheckGrammarWithSpelling(bool value) {
  _setBoolValue(kCheckGrammarWithSpelling, value);
  value ? _analytics.checkGrammarWithSpellingEnabledEvent()
        : _analytics.checkGrammarWithSpellingDisabledEvent();
}

void AppSettingsRepository::setCheckSpellingWhileTyping(bool value) {
  _setBoolValue(kCheckSpellingWhileTyping, value);
  value ? _analytics.checkSpellingWhileTypingEnabledEvent()
        : _analytics.checkSpellingWhileTypingDisabledEvent();
}

}  // namespace lumra::core
