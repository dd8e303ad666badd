/*
 * Stores each message as either a string or a function in one hash, and resolves a name to
 * finished text. Adding a name again replaces its entry, whichever kind it was.
 */
#include "core/l10n/message_table.h"

#include "core/errors.h"

namespace lumra::core {

void MessageTable::addText(const QString& name, QString text) {
  _entries.insert(name, std::move(text));
}

void MessageTable::addFunction(const QString& name, Function function) {
  _entries.insert(name, std::move(function));
}

std::optional<QString> MessageTable::lookup(const QString& name, const MessageArgs& args) const {
  const auto it = _entries.constFind(name);
  if (it == _entries.cend()) return std::nullopt;
  // Fixed texts ignore the arguments; only functions can fail on missing ones.
  if (const auto* text = std::get_if<QString>(&*it)) return *text;
  return std::get<Function>(*it)(args);
}

qsizetype MessageTable::textCount() const {
  return std::count_if(_entries.cbegin(), _entries.cend(),
                       [](const auto& entry) { return std::holds_alternative<QString>(entry); });
}

qsizetype MessageTable::functionCount() const {
  return _entries.size() - textCount();
}

QString plural(double count, const QString& one, const QString& other) {
  // The comparison is exact, so 0, 1.5 and -1 all take `other`.
  return count == 1 ? one : other;
}

const MessageArg& messageArg(const MessageArgs& args, std::size_t index) {
  if (index >= args.size()) {
    // The error counts from 1: index 0 reports argument 1.
    throw RangeError("Message argument " + std::to_string(index + 1) + " is missing");
  }
  return args[index];
}

}  // namespace lumra::core
