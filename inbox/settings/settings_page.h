#pragma once

#include <QString>
#include <variant>

#include "core/chat_model/enums.h"

namespace lumra::inbox {

// The app's own page, "Lumra".
struct LumraSettingsPage {
  bool operator==(const LumraSettingsPage&) const = default;
};

// The page of one messenger module.
struct ModulesSettingsPage {
  core::MessengerId messengerId;
  bool operator==(const ModulesSettingsPage&) const = default;
};

using SettingsPage = std::variant<LumraSettingsPage, ModulesSettingsPage>;

QString settingsPageTitle(const SettingsPage& page);

}  // namespace lumra::inbox
