#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace lumra::testing {

// Builds one screen, ready to be grabbed; `scratch` is a private folder that outlives the picture.
using ScreenFactory = std::function<std::unique_ptr<QWidget>(const QString& scratch)>;

// Every screen the screenshots program can render, by name. Files that add screens register
// them at start-up with a static `ScreenRegistration`.
std::map<QString, ScreenFactory>& screenRegistry();

struct ScreenRegistration {
  ScreenRegistration(const QString& name, ScreenFactory factory) {
    screenRegistry().emplace(name, std::move(factory));
  }
};

}  // namespace lumra::testing
