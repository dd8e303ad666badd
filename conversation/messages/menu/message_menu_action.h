#pragma once

#include <QString>
#include <functional>

namespace lumra::conversation {

// One entry of a message's menu: its label, its icon (a glyph name of the icon font) and what
// it does.
struct MessageMenuAction {
  QString label;
  QString icon;
  std::function<void()> callback;
};

}  // namespace lumra::conversation
