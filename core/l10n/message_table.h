#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "core/l10n/message_arg.h"

namespace lumra::core {

// A catalogue of one locale: message names mapped to fixed texts or to functions that build
// the text from the caller's arguments.
class MessageTable {
 public:
  using Function = std::function<QString(const MessageArgs&)>;

  virtual ~MessageTable() = default;

  void addText(const QString& name, QString text);
  void addFunction(const QString& name, Function function);

  // The text of `name`, or nothing when the table lacks it. Throws RangeError when a
  // function gets fewer arguments than it uses.
  std::optional<QString> lookup(const QString& name, const MessageArgs& args = {}) const;

  bool contains(const QString& name) const { return _entries.contains(name); }
  qsizetype textCount() const;
  qsizetype functionCount() const;

 private:
  QHash<QString, std::variant<QString, Function>> _entries;
};

// English plural rule: "one" for a count of exactly 1, "other" for everything else.
QString plural(double count, const QString& one, const QString& other);

// Argument `index` (0-based) of a message function.
const MessageArg& messageArg(const MessageArgs& args, std::size_t index);

}  // namespace lumra::core
