#pragma once

#include <QPointer>
#include <functional>

#include "core/ui/popover.h"

namespace lumra::conversation {

// The one message menu of a chat view: opening one closes the one open. GUI thread only.
class MessagePopoverController {
 public:
  ~MessagePopoverController() { close(); }

  // Opens `content` at `placement` of `anchor`; `onClosed` runs once the popover is gone,
  // whatever closed it.
  void show(QWidget* anchor, QWidget* content, core::ui::PopoverPlacement placement,
            std::function<void()> onClosed);
  void close();
  core::ui::Popover* current() const { return _current; }

 private:
  QPointer<core::ui::Popover> _current;
};

}  // namespace lumra::conversation
