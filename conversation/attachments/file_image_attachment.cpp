/*
 * Shows a message picture and, on a mouse release, either runs the caller's callback or opens an
 * overlay with the picture enlarged. The enlarged one is a second PictureView, so the file is
 * decoded again at the larger size.
 */
#include "conversation/attachments/file_image_attachment.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/ui/overlay.h"

namespace lumra::conversation {

namespace {

constexpr int kRadius = 8;
constexpr int kDialogMargin = 50;

// The enlarged picture, decoded straight at the size that fits the panel; a click closes it.
class EnlargedPicture final : public QWidget {
 public:
  EnlargedPicture(core::ui::OverlayEntry& overlay, const QString& path, QRect geometry)
      : QWidget(&overlay), _overlay(overlay) {
    setGeometry(geometry);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PictureView(path, geometry.size(), 0, this), 0, Qt::AlignCenter);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { _overlay.dismiss(); }

 private:
  core::ui::OverlayEntry& _overlay;
};

}  // namespace

// The base is initialised before the members and takes a copy of the path, so the move into the
// member comes after its last other use.
FileImageAttachment::FileImageAttachment(QString path, std::function<void()> onTap, QWidget* parent)
    : PictureView(path, heightBox(kHeight), kRadius, parent),
      _path(std::move(path)),
      _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
}

void FileImageAttachment::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (_onTap) {
    _onTap();
    return;
  }
  if (isVisible()) onImageTap();
}

void FileImageAttachment::onImageTap() {
  auto* overlay = new core::ui::OverlayEntry(this);
  // An overlay of 1000 by 800 gives a panel of 900 by 700 at (50, 50).
  auto* panel = new EnlargedPicture(
      *overlay, _path,
      overlay->rect().adjusted(kDialogMargin, kDialogMargin, -kDialogMargin, -kDialogMargin));
  panel->show();
}

}  // namespace lumra::conversation
