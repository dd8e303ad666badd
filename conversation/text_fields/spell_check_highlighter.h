#pragma once

#include <QHash>
#include <QSet>
#include <QSyntaxHighlighter>
#include <utility>
#include <vector>

#include "conversation/text_fields/spell_check_service.h"

namespace lumra::conversation {

// The field's own spell checking: underlines the misspelled words of each paragraph. A paragraph
// is drawn plain until the spell check service has answered for its text. GUI thread.
class SpellCheckHighlighter final : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  SpellCheckHighlighter(SpellCheckService& spellCheck, QTextDocument* document);

  // The misspelled ranges known for `text`, or none while it is being checked.
  const std::vector<std::pair<int, int>>* knownMisspellings(const QString& text) const;

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QCoro::Task<> check(QString text);

  SpellCheckService& _spellCheck;
  QHash<QString, std::vector<std::pair<int, int>>> _misspellings;
  QSet<QString> _checking;
};

}  // namespace lumra::conversation
