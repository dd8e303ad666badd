#pragma once

#include "telegram/module/message/content/file_content_view.h"

namespace lumra::telegram {

class MediaBox;
class MessageCaptionWidget;

// A video and its caption, 7 apart: in the video's shape, at most 450 tall, its thumbnail
// until the video is local, then the player. Another video record drops the shown file and
// fetches the new one.
class VideoMessageContent final : public FileContentView {
  Q_OBJECT
 public:
  static constexpr int kCaptionGap = 7;

  VideoMessageContent(MessageBubbleData data, const MessageContentServices& services,
                      QWidget* parent = nullptr);
  void setData(MessageBubbleData data) override;

  MediaBox& media() const { return *_media; }
  MessageCaptionWidget& caption() const { return *_caption; }

 protected:
  const nlohmann::json& mediaOf(const nlohmann::json& content) const override;
  std::int64_t fileIdOf(const nlohmann::json& content) const override;
  void showPlaceholder() override;
  void showFile(const QString& path) override;

 private:
  MediaBox* _media;
  MessageCaptionWidget* _caption;
};

class VideoNoteMessageContent final : public FileContentView {
  Q_OBJECT
 public:
  static constexpr int kSide = 200;

  VideoNoteMessageContent(MessageBubbleData data, const MessageContentServices& services,
                          QWidget* parent = nullptr);
  QWidget* shown() const { return _shown; }

 protected:
  const nlohmann::json& mediaOf(const nlohmann::json& content) const override;
  std::int64_t fileIdOf(const nlohmann::json& content) const override;
  void showPlaceholder() override;
  void showFile(const QString& path) override;

 private:
  void show(QWidget* view);
  QWidget* _shown = nullptr;
};

}  // namespace lumra::telegram
