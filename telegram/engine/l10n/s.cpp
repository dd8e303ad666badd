/*
 * Resolves the engine's texts: a key goes to the shared registry first, then to the engine's own
 * catalogue, and comes back as the bare key when both lack it. load has to run before current,
 * because it creates the single instance that current hands out.
 */
#include "telegram/engine/l10n/s.h"

#include <memory>

#include "core/errors.h"
#include "core/l10n/message_catalogues.h"
#include "telegram/engine/l10n/message_lookup.h"

namespace lumra::telegram {

namespace {
const QString kEnglish = QStringLiteral("en");

// One catalogue serves both the registry and the look-ups it does not answer.
const std::shared_ptr<const MessageLookup>& engineMessages() {
  static const auto messages = std::make_shared<const MessageLookup>();
  return messages;
}

std::unique_ptr<S>& currentInstance() {
  static std::unique_ptr<S> instance;
  return instance;
}
}  // namespace

// A second load destroys the previous instance, so references obtained earlier from load or
// current must not be kept across it.
S& S::load() {
  initializeMessages(core::AppLocale{kEnglish, {}});
  core::MessageCatalogues::setDefaultLocale(kEnglish);
  currentInstance().reset(new S());
  return *currentInstance();
}

bool S::initializeMessages(const core::AppLocale& locale) {
  if (locale.canonical().languageCode != kEnglish) return false;
  // The registry keeps whichever catalogue came first.
  core::MessageCatalogues::registerCatalogue(kEnglish, engineMessages());
  return true;
}

const S& S::current() {
  if (!currentInstance()) throw core::StateError("The Telegram texts are not loaded");
  return *currentInstance();
}

QString S::text(const char* key, const core::MessageArgs& args) const {
  const QString name = QString::fromLatin1(key);
  if (auto registered = core::MessageCatalogues::lookup(name, args, kEnglish)) return *registered;
  return engineMessages()->lookup(name, args).value_or(name);
}

}  // namespace lumra::telegram
