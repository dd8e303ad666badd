#pragma once

#include <QWidget>
#include <memory>

#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::inbox {

// The right pane's page of an open chat. It is not rebuilt per chat: the home screen hands it
// each focused dialog and the focus-mode flag as they change, and drops it once none is open.
class ChatPane : public QWidget {
 public:
  using QWidget::QWidget;

  virtual void setDialog(std::shared_ptr<core::UnifiedDialogEntity> dialog,
                         bool focusModeEnabled) = 0;
};

}  // namespace lumra::inbox
