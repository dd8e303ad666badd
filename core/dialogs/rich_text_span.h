#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

#include "core/ui/chats_text_styles.h"

namespace lumra::core {

// A preview drawn with styles: Qt rich text, ready for a text document or a label.
struct RichTextSpan {
  QString html;

  bool operator==(const RichTextSpan&) const = default;
};

// Builds a rich preview with the styles of the row that shows it. The builder must copy what
// it needs from the styles before it first suspends (it gets them by value, so it may).
using SpanBuilder = std::function<QCoro::Task<RichTextSpan>(ui::ChatsTextStyles styles)>;

}  // namespace lumra::core
