/*
 * Splits a script into trimmed lines and reads string literals out of them. Each literal is read
 * within one statement, so one that spans a raw line break gives none.
 */
#include "testing/fake_osascript/apple_script_text.h"

namespace lumra::testing {

namespace {

std::optional<QString> readLiteral(const QString& text) {
  if (!text.startsWith(u'"')) return std::nullopt;
  QString value;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text[i];
    // Only blanks may follow the closing quote: `"a" & b` gives none, not `a`.
    if (c == u'"') return text.mid(i + 1).trimmed().isEmpty() ? std::optional(value) : std::nullopt;
    if (c != u'\\') {
      value += c;
      continue;
    }
    // The backslash takes the next character with it, so an escaped quote does not close the
    // literal.
    if (++i == text.size()) return std::nullopt;
    switch (text[i].unicode()) {
      case 'n':
        value += u'\n';
        break;
      case 't':
        value += u'\t';
        break;
      case 'r':
        value += u'\r';
        break;
      default:
        value += text[i];
    }
  }
  return std::nullopt;
}

}  // namespace

QStringList statementsOf(const QString& script) {
  QStringList statements;
  for (const auto& line : script.split(u'\n')) {
    const auto statement = line.trimmed();
    if (!statement.isEmpty()) statements << statement;
  }
  return statements;
}

// The first statement with the prefix decides: if its literal cannot be read, later ones are not
// tried.
std::optional<QString> literalAfter(const QStringList& statements, const QString& prefix) {
  for (const auto& statement : statements)
    if (statement.startsWith(prefix)) return readLiteral(statement.mid(prefix.size()));
  return std::nullopt;
}

}  // namespace lumra::testing
