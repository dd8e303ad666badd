/*
 * Shows a photo message in one of its TDLib sizes and opens the widest one over the window on a
 * tap. The same size choice yields both the box's shape and the file id, so the box fits the file
 * that is fetched. The overrides tell the base class which file to get and put the result into the
 * box; the viewer runs a download of its own.
 */
#include "telegram/module/message/content/photo_message_content.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "conversation/attachments/file_image_attachment.h"
#include "conversation/attachments/picture_view.h"
#include "core/ui/overlay.h"
#include "telegram/engine/media/photo_sizes.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/td_text.h"
#include "telegram/module/message/content/captioned_media.h"
#include "telegram/module/message/content/media_box.h"
#include "telegram/module/message/content/message_caption_widget.h"
#include "telegram/module/message/content/shown_view.h"

namespace lumra::telegram {

namespace {

constexpr int kViewerMargin = 50;

const nlohmann::json& sizesOf(const nlohmann::json& content) {
  return td::objectAt(content, {"photo", "sizes"});
}

// Must choose the size the same way as fileIdOf(), or the box takes the shape of another file.
// Without a size the shape is made from 0 by 0 pixels, and fileIdOf() gives 0.
MediaShape photoShapeOf(const nlohmann::json& content) {
  const auto size = SmallestPhotoSize::getFirstLargerThanHeight(sizesOf(content));
  if (!size) return MediaShape::ofPixels(0, 0);
  return MediaShape::ofPixels(int(td::int64Field(*size, "width")),
                              int(td::int64Field(*size, "height")));
}

// The whole photo over the window: the smaller file (or a spinner) until the widest size is
// local.
class PhotoViewer final : public QWidget {
 public:
  PhotoViewer(core::ui::OverlayEntry& overlay, const QString& shownPath,
              std::int64_t widestFileId, const MessageContentServices& services)
      : QWidget(&overlay), _overlay(overlay) {
    // Set before the first showPicture(), which passes size() on to the picture. A 1000 by 800
    // overlay gives 900 by 700 at (50, 50).
    setGeometry(overlay.rect().adjusted(kViewerMargin, kViewerMargin, -kViewerMargin,
                                        -kViewerMargin));
    // Has to exist before showPicture(), as replaceShown() works on the host's layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showPicture(shownPath);
    auto* download = new ContentDownload(
        services, QStringLiteral("PhotoMessageContent"), ContentDownload::OnFailure::report,
        [this](const QString& path) { showPicture(path); }, this);
    download->start(widestFileId);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { _overlay.dismiss(); }

 private:
  void showPicture(const QString& path) {
    QWidget* view = path.isEmpty() ? downloadSpinner(this)
                                   : new conversation::PictureView(path, size(), 0, this);
    // Lets a press on the picture reach the viewer, whose handler dismisses the overlay.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    replaceShown(this, _shown, view, Qt::AlignCenter);
  }

  core::ui::OverlayEntry& _overlay;
  QWidget* _shown = nullptr;
};

}  // namespace

// `data` is moved into the base first, so the later initialisers and the body read `_data`.
PhotoMessageContent::PhotoMessageContent(MessageBubbleData data,
                                         const MessageContentServices& services, QWidget* parent)
    : FileContentView(std::move(data), services, QStringLiteral("PhotoMessageContent"),
                      ContentDownload::OnFailure::report, OnChange::dropOldFile, parent),
      _media(new MediaBox(photoShapeOf(_data.content), this)) {
  _caption = layOutCaptioned(this, _media, _data.content, kCaptionGap, services);
  // Comes last: the overrides work on `_media`, and calls made from the base constructor would not
  // reach them.
  startDownload();
}

// The caption and shape are read from `data` before it is moved into the base.
void PhotoMessageContent::setData(MessageBubbleData data) {
  _caption->setCaption(td::objectField(data.content, "caption"));
  _media->setShape(photoShapeOf(data.content));
  FileContentView::setData(std::move(data));
}

const nlohmann::json& PhotoMessageContent::mediaOf(const nlohmann::json& content) const {
  return content;
}

std::int64_t PhotoMessageContent::fileIdOf(const nlohmann::json& content) const {
  const auto size = SmallestPhotoSize::getFirstLargerThanHeight(sizesOf(content));
  // The size's "photo" field is the TDLib file itself; 0 stands for no file.
  return size ? td::idOf(td::objectField(*size, "photo")) : 0;
}

void PhotoMessageContent::showPlaceholder() {
  _media->setContent(nullptr);
}

void PhotoMessageContent::showFile(const QString& path) {
  _media->setContent(new conversation::FileImageAttachment(path, [this] { openViewer(); }));
}

void PhotoMessageContent::openViewer() {
  const auto widest = SmallestPhotoSize::largest(sizesOf(_data.content));
  // Leaves before the overlay is made, so a photo without sizes does not cover the window with an
  // empty one.
  if (!widest) return;
  auto* overlay = new core::ui::OverlayEntry(this);
  // path() is the file of the smaller size; while it is empty the viewer starts with a spinner.
  auto* viewer = new PhotoViewer(*overlay, path(), td::idOf(td::objectField(*widest, "photo")),
                                 services());
  viewer->show();
}

}  // namespace lumra::telegram
