#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/dialogs/rich_text_span.h"

namespace lumra::core {

// An unsent text as the chat list shows it.
struct DialogDraft {
  QString text;
  // When it last changed; a compose chat's draft has none.
  std::optional<QDateTime> date{};
  // Only set by messengers whose drafts carry formatting.
  SpanBuilder spanBuilder{};
};

}  // namespace lumra::core
