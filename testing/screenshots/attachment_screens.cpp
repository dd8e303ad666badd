// Media in messages (a file tile, pictures, a voice message, a video and a round video note)
// and the items around the message input (reply suggestions, the floating buttons, the reply
// tile and the pending attachments).

#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "conversation/attachments/image_preview_attachment.h"
#include "conversation/attachments/video_attachment.h"
#include "conversation/attachments/video_note_attachment.h"
#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/input/input_media_preview.h"
#include "conversation/input/message_suggestions_sliver_list.h"
#include "conversation/input/message_to_reply_tile.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "rows_screen.h"
#include "screen_pictures.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "support/media_clips.h"

namespace lumra::testing {
namespace {

using conversation::PictureView;
using conversation::UnifiedMessage;
using conversation::UnifiedMessageWidget;

const QDateTime kAt(QDate(2026, 3, 5), QTime(15, 7));

// The image is encoded in memory through a QBuffer that writes straight into `bytes`. The buffer
// keeps a pointer to the array, so `bytes` is declared first and outlives it.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// WriteOnly truncates, so an existing file is replaced. The path comes back whether or not the
// file could be opened.
QString writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}

// Fills `size` without bars or distortion: the picture is scaled until it covers the size, and the
// fixed-size label cuts off the excess. A 1600 x 1200 picture becomes 400 x 300 for a 300 x 300
// label, so 100 pixels of width are lost; for 320 x 240 it fits exactly.
QLabel* placeholder(const QImage& picture, QSize size) {
  auto* label = new QLabel;
  label->setPixmap(QPixmap::fromImage(
      picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
  label->setFixedSize(size);
  return label;
}

// Writes each media file into the scratch folder before adding the row that shows it, and last
// waits for the pictures to load. The row builders capture paths and images by value, because the
// constructor's locals are gone once it returns.
class AttachmentsScreen final : public RowsScreen {
 public:
  explicit AttachmentsScreen(const QString& scratch) : RowsScreen(scratch, {760, 1280}) {
    const auto ann = addPerson("ann", "Ann Berg");
    const QImage view = landscape({1600, 1200});
    // Filler of exactly the 48,213 bytes that the tile is told below; change both numbers
    // together.
    const QString report = writeFile(scratch + "/Trip plan.pdf", QByteArray(48'213, 'x'));
    const QString photo = writeFile(scratch + "/summit.jpg", encoded(view, "JPEG"));
    const QString voice = scratch + "/voice.wav";
    writeWavClip(voice, {}, {}, 7);
    add(ann, "Here is the plan.", [this, report](QWidget* parent) {
      return new conversation::FileAttachment(_opener, report, "Trip plan.pdf", 48'213, parent);
    });
    add(core::MessageMyProfileSender{},
        "The view from the top, and one still coming:", [this, photo, view](QWidget* parent) {
          auto* pair = row(parent);
          _pictures << new conversation::FileImageAttachment(
              photo, [] {}, pair);
          // scaled() ignores the aspect ratio unless told otherwise; 96 x 72 keeps the 4:3 of the
          // 1600 x 1200 source, so the preview isn't stretched.
          _pictures << new conversation::ImagePreviewAttachment(
              encoded(view.scaled(96, 72), "JPEG"), pair);
          // `_pictures` holds just this row's two pictures here, so the whole list goes into the
          // row. A second row of pictures would need a list of its own for this loop.
          for (auto* picture : _pictures) pair->layout()->addWidget(picture);
          return pair;
        });
    add(ann, QString(),
        [voice](QWidget* parent) { return new conversation::AudioAttachment(voice, parent); });
    const QString clip = scratch + "/descent.avi";
    writeAviClip(clip, {64, 48}, 10, 10);
    add(ann, "Clips from the way down:", [clip, view](QWidget* parent) {
      return new conversation::VideoAttachment(clip, placeholder(view, {320, 240}), 4.0 / 3, 240,
                                               std::nullopt, parent);
    });
    add(core::MessageMyProfileSender{}, QString(), [clip, view](QWidget* parent) {
      return new conversation::VideoNoteAttachment(clip, placeholder(view, {300, 300}), parent);
    });
    column()->addStretch(1);
    // Polls the pictures that the row builder stored. An empty list counts as finished, so this
    // has to come after the builder has filled it.
    waitFor([this] {
      for (auto* picture : _pictures)
        if (picture->state() == PictureView::State::loading) return false;
      return true;
    });
  }

 private:
  static QWidget* row(QWidget* parent) {
    auto* pair = new QWidget(parent);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return pair;
  }

  void add(core::MessageSender sender, QString text, std::function<QWidget*(QWidget*)> media) {
    // The id comes from the first eight characters of the text ("The view from the top" gives "The
    // view"), so two texts with the same start would share an id. Without text, the column's item
    // count is used, which grows with each added row. Fields are initialised in order, so the id
    // is read before `text` is moved from.
    column()->addWidget(new UnifiedMessageWidget(
        *_services, _popovers,
        UnifiedMessage{.messageId = module().id(text.isEmpty() ? QString::number(column()->count())
                                                               : text.left(8)),
                       .sender = std::move(sender),
                       .date = kAt,
                       .messageText = std::move(text),
                       .messageInGroup = true,
                       .attachmentsBuilder =
                           [media](const conversation::MessageRowContext& context) {
                             return media(context.parent);
                           }},
        this));
  }

  // Not owning: the pictures belong to their row widget.
  QList<PictureView*> _pictures;
};

class InputAreaItemsScreen final : public RowsScreen {
 public:
  explicit InputAreaItemsScreen(const QString& scratch) : RowsScreen(scratch, {760, 620}) {
    const auto ann = addPerson("ann", "Ann Berg");
    auto* c = column();
    c->addWidget(new conversation::MessageSuggestionsSliverList(
        {{"Sounds great, count me in!"}, {"Can we start an hour later?"}, {"I'll bring the rope."}},
        [](const auto&) {}, false, true, this));
    c->addWidget(new conversation::MessageSuggestionsSliverList({}, {}, true, false, this));
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(new conversation::FloatingBottomChatButton(
                           "Mark done", [] {}, true, this),
                       0, Qt::AlignHCenter);
    buttons->addWidget(new conversation::FloatingBottomChatButton(
                           "Generate suggested responses", [] {}, true, this),
                       0, Qt::AlignHCenter);
    buttons->addWidget(new conversation::FloatingBottomChatButton(
        "Hidden", [] {}, false, this));
    c->addLayout(buttons);
    // The stretch holds the suggestions and buttons at the top and pushes the reply tile and the
    // attachments to the bottom.
    c->addStretch(1);
    auto* quote = new conversation::UnifiedRepliedMessageWidget(
        *_services, module().id("trip"), "The trip is on, see you at the station.", ann, nullptr,
        nullptr, this);
    // Mouse events pass through the quote to the widget beneath it, so the quote's own click
    // handling doesn't take them.
    quote->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->addWidget(new conversation::MessageToReplyTile(
        quote, [] {}, this));
    const QImage view = landscape({800, 600});
    const QString photo = writeFile(scratch + "/summit.png", encoded(view, "PNG"));
    const QString shouted = writeFile(scratch + "/photo.PNG", encoded(view, "PNG"));
    const QString notes =
        writeFile(scratch + "/Packing list for the long weekend.txt", QByteArray(1'530, 'x'));
    auto* strip = new conversation::InputMediaPreview(
        {conversation::InputMediaFile{photo}, conversation::InputMediaFile{notes},
         conversation::InputMediaImage{encoded(landscape({300, 400}), "PNG")},
         conversation::InputMediaFile{shouted}},
        [](const auto&) {}, this);
    c->addWidget(strip);
    // Looks up the pictures afresh in each poll, so ones that the strip creates late are counted
    // too. With none found it passes at once.
    waitFor([strip] {
      for (auto* picture : strip->findChildren<PictureView*>())
        if (picture->state() == PictureView::State::loading) return false;
      return true;
    });
  }
};

// Constructed during static initialisation, when no QApplication exists yet. That is why it takes
// a factory and not a finished widget.
const ScreenRegistration attachments("attachments", [](const QString& scratch) {
  return std::make_unique<AttachmentsScreen>(scratch);
});
const ScreenRegistration inputAreaItems("input_area_items", [](const QString& scratch) {
  return std::make_unique<InputAreaItemsScreen>(scratch);
});

}  // namespace
}  // namespace lumra::testing
