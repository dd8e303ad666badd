#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/clock.h"
#include "core/scope/app_dependency.h"
#include "core/utils/file_updates_listener.h"

namespace lumra::app {

class FeatureStoreWiring;

// The signed-in scope: built by the root page on its first read, disposed with it.
class RootDependency final : public core::AppDependency {
 public:
  using Modules = std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>>;
  // Builds the chat modules, in the order iMessage, WhatsApp, Telegram, over this scope.
  using ModulesFactory = std::function<Modules(RootDependency&)>;

  explicit RootDependency(ModulesFactory modules);
  ~RootDependency() override;

  std::unique_ptr<core::ChatModulesAggregator> chatModulesAggregator;

  void init(QWidget* context) override;
  void dispose() override;

 private:
  ModulesFactory _modules;
  core::SystemClock _clock;
  // Tells the local send-later store when the app database files change.
  std::unique_ptr<core::FileUpdatesListener> _databaseFiles;
  std::unique_ptr<FeatureStoreWiring> _featureStoreWiring;
};

// The nearest signed-in scope above `context`.
RootDependency& root(const QWidget* context);

}  // namespace lumra::app
