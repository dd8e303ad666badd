#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/channel/channel_plugin.h"

class QPluginLoader;

namespace lumra::core {

// Loads the native plug-ins and registers each on the registrar. Plug-ins stay loaded for the
// life of the process. GUI thread only.
class PluginRegistry {
 public:
  explicit PluginRegistry(PluginRegistrar registrar);
  ~PluginRegistry();

  // Loads and registers the plug-in in `file`; false (with a warning) when it is none.
  bool load(const QString& file);
  // Every plug-in in `folder`; answers the files it registered.
  QStringList loadFolder(const QString& folder);

  // $LUMRA_PLUGIN_PATH, else the folder the build puts the plug-ins in.
  static QString pluginFolder();

 private:
  PluginRegistrar _registrar;
  std::vector<std::unique_ptr<QPluginLoader>> _loaders;
};

}  // namespace lumra::core
