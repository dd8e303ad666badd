#pragma once

#include "telegram/module/message/content/file_content_view.h"

namespace lumra::telegram {

class MediaBox;
class MessageCaptionWidget;

// A photo and its caption, 7 apart. It shows the first size taller than 300 pixels (else the
// widest) in that size's shape, empty until local; a tap opens the whole photo over the
// window. Another photo record drops the shown file and fetches the new one.
class PhotoMessageContent final : public FileContentView {
  Q_OBJECT
 public:
  static constexpr int kCaptionGap = 7;

  PhotoMessageContent(MessageBubbleData data, const MessageContentServices& services,
                      QWidget* parent = nullptr);
  void setData(MessageBubbleData data) override;

  MediaBox& media() const { return *_media; }
  MessageCaptionWidget& caption() const { return *_caption; }
  // The photo, widest size, 50 from the window's edges; a tap anywhere closes it.
  void openViewer();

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
