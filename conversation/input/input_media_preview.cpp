/*
 * Builds a row of attachments that scrolls sideways when it grows too wide. Each item gets a
 * preview, chosen by its variant type and then by file extension, under a remove button that
 * reports the item through the callback. The items are read once in the constructor and a removal
 * changes nothing here, so a changed list needs a new strip.
 */
#include "conversation/input/input_media_preview.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "conversation/input/input_media_file_preview.h"
#include "conversation/input/input_media_image_previews.h"
#include "core/ui/button.h"

namespace lumra::conversation {

namespace {

// Compared as they stand: "photo.PNG" is a file card.
bool isPictureExtension(const QString& extension) {
  static const QStringList kPictures{"png", "jpg", "jpeg", "webp", "gif"};
  return kPictures.contains(extension, Qt::CaseSensitive);
}

// The preview with its remove button in the top-right corner.
QWidget* entry(const InputMediaItem& item, std::function<void(const InputMediaItem&)> onRemove,
               QWidget* parent) {
  auto* stack = new QWidget(parent);
  auto* grid = new QGridLayout(stack);
  grid->setContentsMargins(0, 0, 0, 0);
  // Preview and button share one grid cell. The button is created after the preview has joined the
  // stack, which puts it on top where it can be clicked.
  grid->addWidget(InputMediaPreview::previewOf(item), 0, 0);
  auto* remove = core::ui::glyphButton("x", core::ui::ButtonVariant::secondary,
                                       core::ui::iconButtonExtent() / 2, stack);
  remove->setAccessibleName(QStringLiteral("Remove attachment"));
  // The handler keeps its own copy of the item, as the constructor's vector is gone by the time of
  // a click. The callback is called unchecked, so it must not be empty.
  QObject::connect(remove, &QAbstractButton::clicked, stack,
                   [item, onRemove = std::move(onRemove)] { onRemove(item); });
  grid->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
  return stack;
}

}  // namespace

bool InputMediaPreview::isPictureFile(const QString& path) {
  // Only what follows the last dot counts: "a.png.zip" gives "zip", and "a.png/notes" gives
  // "png/notes", which is no picture.
  const int dot = path.lastIndexOf('.');
  return dot >= 0 && isPictureExtension(path.mid(dot + 1));
}

QWidget* InputMediaPreview::previewOf(const InputMediaItem& item) {
  // The widget comes back without a parent, so the caller has to place it in a layout or delete
  // it.
  if (const auto* file = std::get_if<InputMediaFile>(&item))
    return isPictureFile(file->path)
               ? static_cast<QWidget*>(new InputMediaFileImagePreview(file->path))
               : new InputMediaFilePreview(file->path);
  return new InputMediaMemoryImagePreview(std::get<InputMediaImage>(item).bytes);
}

InputMediaPreview::InputMediaPreview(std::vector<InputMediaItem> items,
                                     std::function<void(const InputMediaItem&)> onRemove,
                                     QWidget* parent)
    : QScrollArea(parent) {
  setFixedHeight(kHeight);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(true);
  auto* strip = new QWidget;
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  // The margins of 4 above and below leave 50 - 8 = 42 pixels, the height pending pictures show
  // at.
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(8);
  for (const auto& item : items) row->addWidget(entry(item, onRemove, strip));
  // Takes the spare width, so a few entries stay together on the left.
  row->addStretch(1);
  setWidget(strip);
  viewport()->setAutoFillBackground(false);
}

}  // namespace lumra::conversation
