#pragma once

#include <QDateTime>

#include "core/ui/static_label.h"

namespace lumra::conversation {

// A message's time in the system's time pattern: extra small, light and muted.
class MessageTime final : public core::ui::StaticLabel {
  Q_OBJECT
 public:
  MessageTime(const QDateTime& date, const QString& timePattern, QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
