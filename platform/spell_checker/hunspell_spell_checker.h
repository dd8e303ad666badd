#pragma once

#include <memory>

#include "platform/spell_checker/spell_checker.h"

namespace lumra::platform {

// The spell checker over Hunspell's dictionaries ("<language>.aff" and ".dic" in one of the
// folders). One worker thread owns the dictionaries; the GUI thread only posts to it. A language
// without a dictionary finds nothing misspelled.
class HunspellSpellChecker final : public SpellChecker {
 public:
  static constexpr char kFallbackLanguage[] = "en_US";

  explicit HunspellSpellChecker(QStringList dictionaryFolders = {
                                    QStringLiteral("/usr/share/hunspell")});
  ~HunspellSpellChecker() override;

  QCoro::Task<SpellingRange> checkSpelling(QString text, int offset, QString language) override;
  QCoro::Task<QStringList> guesses(QString text, SpellingRange range, QString language) override;
  // The locale's "language_TERRITORY" when its dictionary is there, else en_US.
  QString languageForLocale(const QLocale& locale) const override;

 private:
  class Worker;

  bool hasDictionary(const QString& language) const;

  QStringList _folders;
  std::unique_ptr<Worker> _worker;
};

}  // namespace lumra::platform
