#pragma once

#include "telegram/module/message/content/file_content_view.h"

namespace lumra::telegram {

class MediaBox;

// A sticker at most 150 tall, a rounded box in the secondary colour until its file is local:
// then a TGS sticker plays in a loop, a WEBP one is drawn and a WEBM one plays muted; other
// formats, and files that cannot be played, keep the box. A failed download is tried again
// every 2 s while the view lives; another sticker keeps the old one until it is local.
class StickerMessageContent final : public FileContentView {
  Q_OBJECT
 public:
  static constexpr int kMaxHeight = 150;

  StickerMessageContent(MessageBubbleData data, const MessageContentServices& services,
                        QWidget* parent = nullptr);
  MediaBox& media() const { return *_media; }

 protected:
  const nlohmann::json& mediaOf(const nlohmann::json& content) const override;
  std::int64_t fileIdOf(const nlohmann::json& content) const override;
  void showPlaceholder() override;
  void showFile(const QString& path) override;

 private:
  MediaBox* _media;
};

}  // namespace lumra::telegram
