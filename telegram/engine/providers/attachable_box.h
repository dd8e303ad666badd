#pragma once

#include <optional>

#include "telegram/engine/client/tdlib_toolbox.h"

namespace lumra::telegram {

// The toolbox of a provider while it is attached; absent before attach and after detach.
class AttachableBox {
 public:
  const std::optional<TdlibToolbox>& box() const { return _box; }

 protected:
  void attachBox(TdlibToolbox toolbox) { _box = std::move(toolbox); }
  void detachBox() { _box.reset(); }

 private:
  std::optional<TdlibToolbox> _box;
};

}  // namespace lumra::telegram
