#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

#include "inbox/command_bar/command_icon.h"

namespace lumra::inbox {

// The glyph drawn at `size` in `color`; empty when its icon set does not have it. Material and
// Radix glyphs come from their npm packages under the node-modules folder.
QPixmap commandIconPixmap(const CommandIcon& icon, QSize size, const QColor& color,
                          qreal devicePixelRatio = 1.0);

}  // namespace lumra::inbox
