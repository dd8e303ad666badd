#pragma once

#include <QPainter>
#include <QRectF>

#include "core/chat_model/enums.h"

namespace lumra::inbox {

// A messenger's mark in a small circle of the secondary colour; nothing for the unknown
// messenger (compose drafts).
class MessengerIcon {
 public:
  static constexpr int kGlyphSize = 12;
  static void paint(QPainter& painter, const QRectF& circle, core::MessengerId messenger);
};

}  // namespace lumra::inbox
