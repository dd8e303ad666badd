#include "inbox/settings/settings_page.h"

namespace lumra::inbox {

QString settingsPageTitle(const SettingsPage& page) {
  const auto* module = std::get_if<ModulesSettingsPage>(&page);
  if (!module) return QStringLiteral("Lumra");
  switch (module->messengerId) {
    case core::MessengerId::telegram:
      return QStringLiteral("Telegram");
    case core::MessengerId::whatsapp:
      return QStringLiteral("WhatsApp");
    case core::MessengerId::imessage:
      return QStringLiteral("iMessage");
    case core::MessengerId::unknown:
      break;
  }
  return QStringLiteral("Unknown");
}

}  // namespace lumra::inbox
