#include "whatsapp/client/page_scripts.h"

#include <QFile>
#include <mutex>

#include "core/errors.h"

// The scripts live in a static library: nothing references them, so they are registered by
// hand before the first look-up.
static void initWhatsappScripts() {
  Q_INIT_RESOURCE(whatsapp_scripts);
}

namespace lumra::whatsapp {
namespace {

const char* fileName(PageScript script) {
  switch (script) {
    case PageScript::authStore:
      return "auth_store.js";
    case PageScript::signInState:
      return "sign_in_state.js";
    case PageScript::qr:
      return "qr.js";
    case PageScript::authListeners:
      return "auth_listeners.js";
    case PageScript::injectedTest:
      return "injected_test.js";
    case PageScript::store:
      return "store.js";
    case PageScript::wwebjs:
      return "wwebjs.js";
    case PageScript::eventListeners:
      return "event_listeners.js";
    case PageScript::me:
      return "me.js";
    case PageScript::signOut:
      return "sign_out.js";
  }
  throw core::RangeError("Unknown page script");
}

}  // namespace

QString pageScript(PageScript script) {
  static std::once_flag once;
  std::call_once(once, initWhatsappScripts);
  QFile file(QStringLiteral(":/whatsapp/scripts/") + QLatin1String(fileName(script)));
  if (!file.open(QIODevice::ReadOnly))
    throw core::NotFoundError("Page script missing: " + file.fileName().toStdString());
  return QString::fromUtf8(file.readAll());
}

}  // namespace lumra::whatsapp
