#pragma once

#include <QHash>
#include <QSyntaxHighlighter>

#include "conversation/text_fields/spell_check_service.h"

namespace lumra::conversation {

// The field's own spell checking: underlines the misspelled words. Each word is checked once,
// on its own, and drawn plain until the spell check service has answered for it. GUI thread.
class SpellCheckHighlighter final : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  SpellCheckHighlighter(SpellCheckService& spellCheck, QTextDocument* document);

  // Whether `word` is misspelled; none while it is being checked or not asked yet.
  std::optional<bool> isMisspelled(const QString& word) const;

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QCoro::Task<> check(QString word);

  SpellCheckService& _spellCheck;
  // Words answered (true: misspelled) and words asked (none yet).
  QHash<QString, std::optional<bool>> _words;
};

}  // namespace lumra::conversation
