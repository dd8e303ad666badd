/*
 * Shows videos and round video notes, each as a thumbnail that gives way to a player. Both hand
 * their content to FileContentView, which uses their overrides to find the file and to switch
 * between placeholder and player. A video lives in a shaped box above its caption, while a note
 * swaps whole widgets inside a fixed square. Each constructor prepares its container, shows the
 * placeholder and only then starts the download.
 */
#include "telegram/module/message/content/video_message_content.h"

#include <algorithm>

#include "conversation/attachments/video_attachment.h"
#include "conversation/attachments/video_note_attachment.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/captioned_media.h"
#include "telegram/module/message/content/media_box.h"
#include "telegram/module/message/content/message_caption_widget.h"
#include "telegram/module/message/content/tg_video_thumbnail.h"

namespace lumra::telegram {

namespace {

const nlohmann::json& videoOf(const nlohmann::json& content) {
  return td::objectField(content, "video");
}

MediaShape videoShapeOf(const nlohmann::json& content) {
  const auto& video = videoOf(content);
  return MediaShape::ofVideo(int(td::int64Field(video, "width")),
                             int(td::int64Field(video, "height")));
}

// The thumbnail of a video or video note while the file is not local; nothing without one.
QWidget* thumbnailOf(const nlohmann::json& media, const MessageContentServices& services) {
  const auto& thumbnail = td::objectField(media, "thumbnail");
  // Null is a valid answer that callers must handle: the video passes it on to its box, the note
  // shows nothing.
  if (!thumbnail.is_object()) return nullptr;
  return new TgVideoThumbnail(thumbnail, services);
}

}  // namespace

VideoMessageContent::VideoMessageContent(MessageBubbleData data,
                                         const MessageContentServices& services, QWidget* parent)
    : FileContentView(std::move(data), services, QStringLiteral("VideoMessageContent"),
                      ContentDownload::OnFailure::report, OnChange::dropOldFile, parent),
      _media(new MediaBox(videoShapeOf(_data.content), this)) {
  // The box was made in the initializer list and the caption is made here, so both exist before
  // the placeholder and the download need them.
  _caption = layOutCaptioned(this, _media, _data.content, kCaptionGap, services);
  showPlaceholder();
  startDownload();
}

void VideoMessageContent::setData(MessageBubbleData data) {
  // Caption and shape are read from data before the last line moves it into the base.
  _caption->setCaption(td::objectField(data.content, "caption"));
  // The new shape must be in place before the base reacts to the record, since showFile sizes the
  // player from it.
  _media->setShape(videoShapeOf(data.content));
  FileContentView::setData(std::move(data));
}

const nlohmann::json& VideoMessageContent::mediaOf(const nlohmann::json& content) const {
  return content;
}

std::int64_t VideoMessageContent::fileIdOf(const nlohmann::json& content) const {
  // Two levels, both named "video": the outer is the video's record with its width and height, the
  // inner is the file to fetch.
  return td::idOf(td::objectField(videoOf(content), "video"));
}

void VideoMessageContent::showPlaceholder() {
  _media->setContent(thumbnailOf(videoOf(_data.content), services()));
}

void VideoMessageContent::showFile(const QString& path) {
  // Taken from the box rather than from the record, so the player gets the same limits as the
  // thumbnail before it.
  const MediaShape& shape = _media->shape();
  _media->setContent(new conversation::VideoAttachment(path, new QWidget, shape.aspectRatio,
                                                       shape.maxSize.height(),
                                                       shape.maxSize.width()));
}

VideoNoteMessageContent::VideoNoteMessageContent(MessageBubbleData data,
                                                 const MessageContentServices& services,
                                                 QWidget* parent)
    : FileContentView(std::move(data), services, QStringLiteral("VideoNoteMessageContent"),
                      ContentDownload::OnFailure::report, OnChange::dropOldFile, parent) {
  // The size comes first because show() lays each view over rect().
  setFixedSize(kSide, kSide);
  showPlaceholder();
  startDownload();
}

const nlohmann::json& VideoNoteMessageContent::mediaOf(const nlohmann::json& content) const {
  return content;
}

std::int64_t VideoNoteMessageContent::fileIdOf(const nlohmann::json& content) const {
  return td::idOf(td::objectField(td::objectField(content, "video_note"), "video"));
}

void VideoNoteMessageContent::show(QWidget* view) {
  // The old view goes before the new one is stored, so at most one is held. On the first call
  // _shown is null and the delete does nothing.
  delete _shown;
  _shown = view;
  // Without a view the square stays empty and _shown null.
  if (!view) return;
  view->setParent(this);
  view->setGeometry(rect());
  // Needed because Qt leaves a child hidden when it is added to a parent that is already visible.
  view->show();
}

void VideoNoteMessageContent::showPlaceholder() {
  // The cast holds because thumbnailOf returns a TgVideoThumbnail or null, nothing else.
  auto* thumbnail = static_cast<TgVideoThumbnail*>(
      thumbnailOf(td::objectField(_data.content, "video_note"), services()));
  show(thumbnail);
  if (!thumbnail) return;
  // Rounded as far as it goes: the thumbnail's own box, as it stands in the note's square.
  const MediaShape& shape = thumbnail->box().shape();
  // A box at most 120 wide gets an ellipse 120 wide; one that may be 320 wide is cut to the note's
  // 200.
  const int width = std::min(kSide, shape.maxSize.width());
  thumbnail->setMask(QRegion(0, 0, width, shape.heightForWidth(width), QRegion::Ellipse));
}

void VideoNoteMessageContent::showFile(const QString& path) {
  // show() deletes the thumbnail together with its mask, so the player is not clipped by it.
  show(new conversation::VideoNoteAttachment(path, new QWidget, nullptr, kSide));
}

}  // namespace lumra::telegram
