#pragma once

#include <QWidget>

#include "core/observable.h"

namespace lumra::conversation {

// The look of one message row that the parts drawn inside it follow: quote boxes and reaction
// badges change their background while the row is lit.
struct CurrentMessageTheme {
  bool isHighlighted = false;

  CurrentMessageTheme copyWith(bool highlighted) const { return {highlighted}; }
  bool operator==(const CurrentMessageTheme&) const = default;
};

// What a row hands its builders: where to put their views and the row's theme to follow.
struct MessageRowContext {
  QWidget* parent;
  core::ValueNotifier<CurrentMessageTheme>& theme;
};

}  // namespace lumra::conversation
