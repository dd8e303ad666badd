#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lumra::testing {

// The statements of a script: its lines without indentation, blank lines left out.
QStringList statementsOf(const QString& script);
// The value of the string literal that follows `prefix` at the start of a statement, read as
// AppleScript reads it (backslash escapes for \, ", n, t and r); none when no statement
// starts so or the literal does not end the statement.
std::optional<QString> literalAfter(const QStringList& statements, const QString& prefix);

}  // namespace lumra::testing
