#pragma once

#include "telegram/module/message/content/file_content_view.h"

namespace lumra::telegram {

class MediaBox;
class MessageCaptionWidget;

// Shared corner radius of animations and stickers.
inline constexpr int kMediaRadius = 14;

// A GIF-like animation and its caption, 11 apart: a rounded box in the secondary colour until
// the file is local, then a muted inline player. A failed download is tried again every 2 s
// while the view lives; another animation record keeps the old file until the new one is local.
class AnimationMessageContent final : public FileContentView {
  Q_OBJECT
 public:
  static constexpr int kCaptionGap = 11;

  AnimationMessageContent(MessageBubbleData data, const MessageContentServices& services,
                          QWidget* parent = nullptr);
  void setData(MessageBubbleData data) override;
  MediaBox& media() const { return *_media; }

 protected:
  const nlohmann::json& mediaOf(const nlohmann::json& content) const override;
  std::int64_t fileIdOf(const nlohmann::json& content) const override;
  void showPlaceholder() override;
  void showFile(const QString& path) override;

 private:
  MediaBox* _media;
  MessageCaptionWidget* _caption;
};

}  // namespace lumra::telegram
