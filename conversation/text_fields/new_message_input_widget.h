#pragma once

#include "conversation/text_fields/message_input_widget.h"

namespace lumra::conversation {

// The message input as the chat views and the compose editor use it: small 13 px text, the
// placeholder "Press enter to start typing", at most 20 lines, the send view on the right and
// an optional attachment button on the left.
class NewMessageInputWidget final : public MessageInputWidget {
  Q_OBJECT
 public:
  static constexpr int kFontPixelSize = 13;
  static constexpr int kMaxLines = 20;

  NewMessageInputWidget(core::AppSettingsRepository& settings, SpellCheckService& spellCheck,
                        bool enabled, QWidget* sendView, QWidget* attachmentButton = nullptr,
                        bool autofocus = false, QWidget* parent = nullptr);

  static QFont textFont();
};

}  // namespace lumra::conversation
