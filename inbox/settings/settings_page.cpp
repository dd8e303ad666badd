/*
 * Picks a page's title from its variant: the messenger's name for a module page, the fixed app
 * name otherwise.
 */
#include "inbox/settings/settings_page.h"

#include "inbox/messenger_name.h"

namespace lumra::inbox {

QString settingsPageTitle(const SettingsPage& page) {
  const auto* module = std::get_if<ModulesSettingsPage>(&page);
  if (!module) return QStringLiteral("Lumra");
  return messengerName(module->messengerId);
}

}  // namespace lumra::inbox
