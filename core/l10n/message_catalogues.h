#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/l10n/message_table.h"

namespace lumra::core {

// The process-wide message look-up: one catalogue per locale name, the first registration
// wins and is never undone. Every catalogue class (the app's, the Telegram engine's) asks
// here by message name and falls back to its own built-in text.
class MessageCatalogues {
 public:
  // False, and nothing changes, when `localeName` already has a catalogue.
  static bool registerCatalogue(const QString& localeName,
                                std::shared_ptr<const MessageTable> table);
  static bool isRegistered(const QString& localeName);

  static void setDefaultLocale(const QString& localeName);
  static QString defaultLocale();

  // The registered text of `name` in `localeName` (default: the default locale), trying the
  // full name and then its language alone; nothing when no catalogue holds it.
  static std::optional<QString> lookup(const QString& name, const MessageArgs& args = {},
                                       const std::optional<QString>& localeName = std::nullopt);
  // The registered text of `name`, else the caller's own `builtIn` text.
  static QString message(const QString& builtIn, const QString& name, const MessageArgs& args = {});
};

}  // namespace lumra::core
