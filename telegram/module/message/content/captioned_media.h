#pragma once

#include <QWidget>
#include <nlohmann/json.hpp>

namespace lumra::telegram {

class MessageCaptionWidget;
struct MessageContentServices;

// Lays `media` and the content's caption out in a column aligned to the start of `host`,
// `gap` apart, the caption above when the content asks for it (show_caption_above_media).
// The caption is there even when empty, and so is the gap.
MessageCaptionWidget* layOutCaptioned(QWidget* host, QWidget* media, const nlohmann::json& content,
                                      int gap, const MessageContentServices& services);

}  // namespace lumra::telegram
