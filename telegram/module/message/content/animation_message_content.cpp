/*
 * Joins a media box and a caption, and leaves downloading, retrying and reloading to
 * FileContentView. The base class asks mediaOf and fileIdOf what to load and calls showFile with
 * the local path, which puts a player in the box. Until then the box paints its placeholder fill.
 */
#include "telegram/module/message/content/animation_message_content.h"

#include "core/ui/theme.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/captioned_media.h"
#include "telegram/module/message/content/media_box.h"
#include "telegram/module/message/content/message_caption_widget.h"
#include "telegram/module/message/content/micro_player.h"

namespace lumra::telegram {

namespace {
MediaShape shapeOf(const nlohmann::json& animation) {
  return MediaShape::ofPixels(int(td::int64Field(animation, "width")),
                              int(td::int64Field(animation, "height")));
}
}  // namespace

AnimationMessageContent::AnimationMessageContent(MessageBubbleData data,
                                                 const MessageContentServices& services,
                                                 QWidget* parent)
    : FileContentView(std::move(data), services, QStringLiteral("AnimationMessageContent"),
                      ContentDownload::OnFailure::retry, OnChange::keepOldFile, parent),
      _media(new MediaBox(shapeOf(mediaOf(_data.content)), this)) {
  _media->setPlaceholderFill(kMediaRadius, core::ui::appTheme().colors.secondary);
  _caption = layOutCaptioned(this, _media, _data.content, kCaptionGap, services);
  // Comes last because it reaches the virtual fileIdOf, which the base constructor could not yet
  // call on this class, and because showFile needs the box.
  startDownload();
}

void AnimationMessageContent::setData(MessageBubbleData data) {
  // Read before `data` is moved into the base class.
  _caption->setCaption(td::objectField(data.content, "caption"));
  FileContentView::setData(std::move(data));
}

const nlohmann::json& AnimationMessageContent::mediaOf(const nlohmann::json& content) const {
  return td::objectField(content, "animation");
}

std::int64_t AnimationMessageContent::fileIdOf(const nlohmann::json& content) const {
  // The file sits one level deeper under the same key: content.animation.animation.
  return td::idOf(td::objectField(mediaOf(content), "animation"));
}

void AnimationMessageContent::showPlaceholder() {
  _media->setContent(nullptr);
}

void AnimationMessageContent::showFile(const QString& path) {
  // The shape changes here and not in setData, so an old player keeps its proportions until the
  // new file is local.
  _media->setShape(shapeOf(mediaOf(_data.content)));
  _media->setContent(new MicroPlayer(path, kMediaRadius));
}

}  // namespace lumra::telegram
