#pragma once

#include <QSettings>
#include <QString>

#include "core/analytics/analytics_repository.h"
#include "core/observable.h"

namespace lumra::core {

// The user's four on/off settings, read from the preferences on every access (a missing key
// reads as its default) and written only when the user changes one. Listeners hear of every
// change at once. GUI thread only.
class AppSettingsRepository : public ChangeNotifier {
 public:
  static constexpr char kShowMessengerIconAlways[] = "showMessengerIconAlways";
  static constexpr char kCorrectSpellingAutomatically[] = "correctSpellingAutomatically";
  static constexpr char kCheckGrammarWithSpelling[] = "checkGrammarWithSpelling";
  static constexpr char kCheckSpellingWhileTyping[] = "checkSpellingWhileTyping";

  AppSettingsRepository(QSettings& preferences, AnalyticsRepository& analytics);

  bool showMessengerIconAlways() const;
  bool correctSpellingAutomatically() const;
  bool checkGrammarWithSpelling() const;
  bool checkSpellingWhileTyping() const;

  void setShowMessengerIconAlways(bool value);
  void setCorrectSpellingAutomatically(bool value);
  void setCheckGrammarWithSpelling(bool value);
  void setCheckSpellingWhileTyping(bool value);

  // The common read; other screens read "showMessengerIconAlways" through it.
  bool getBoolValue(const QString& key, bool defaultValue = false) const;

 private:
  void _setBoolValue(const QString& key, bool value);

  QSettings& _preferences;
  AnalyticsRepository& _analytics;
};

}  // namespace lumra::core
