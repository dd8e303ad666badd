#pragma once

#include <QWidget>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/observable.h"

class QLabel;

namespace lumra::inbox {

// A messenger page until the messenger's own sign-in view is built: the module's status.
class ModuleStatusView final : public QWidget {
 public:
  ModuleStatusView(core::ChatModulesAggregator::Module& module, QWidget* parent = nullptr);

  QString text() const;

 private:
  QLabel* _label;
  core::Subscription _status;
};

}  // namespace lumra::inbox
