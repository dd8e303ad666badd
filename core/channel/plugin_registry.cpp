/*
 * Loads channel plug-ins from library files and lets each register on the same registrar. A file
 * that fails to load is skipped and does not stop the rest of its folder.
 */
#include "core/channel/plugin_registry.h"

#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPluginLoader>

namespace lumra::core {

namespace {
Q_LOGGING_CATEGORY(lcPlugins, "lumra.plugins")
}  // namespace

PluginRegistry::PluginRegistry(PluginRegistrar registrar) : _registrar(registrar) {}

// Defined here because the header only forward-declares QPluginLoader, and unique_ptr needs the
// full type to delete it.
PluginRegistry::~PluginRegistry() = default;

bool PluginRegistry::load(const QString& file) {
  auto loader = std::make_unique<QPluginLoader>(file);
  auto* plugin = qobject_cast<ChannelPlugin*>(loader->instance());
  if (!plugin) {
    qCWarning(lcPlugins).noquote() << "Not a channel plug-in:" << file << loader->errorString();
    return false;
  }
  plugin->registerWith(_registrar);
  _loaders.push_back(std::move(loader));
  return true;
}

QStringList PluginRegistry::loadFolder(const QString& folder) {
  QStringList registered;
  const QDir dir(folder);
  // Name order also decides who wins when two plug-ins set a handler for one channel: the later
  // one replaces the earlier.
  for (const auto& entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
    // Judges by the file name alone; load() still finds out whether it is a channel plug-in.
    if (!QLibrary::isLibrary(entry.fileName())) continue;
    if (load(entry.absoluteFilePath())) registered << entry.absoluteFilePath();
  }
  return registered;
}

QString PluginRegistry::pluginFolder() {
  return qEnvironmentVariable("LUMRA_PLUGIN_PATH", QStringLiteral(LUMRA_PLUGIN_DIR));
}

}  // namespace lumra::core
