#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/ui/chats_text_styles.h"
#include "telegram/engine/text/message_content_preview.h"

namespace lumra::telegram {

// Texts of a draft's TDLib inputMessageContent. Drafts show no author; icons are 14 wide.
struct InputMessageContentPreview {
  // Nothing for a kind it does not know. Needs the engine's texts loaded.
  static std::optional<QString> getPlainText(const nlohmann::json& content);
  // A forwarded draft previews the message it forwards, fetched from the account.
  static QCoro::Task<PreviewSpan> getPreview(ContentPreviewSources sources,
                                             nlohmann::json content, QColor color,
                                             core::ui::ChatTextStyle style);
};

}  // namespace lumra::telegram
