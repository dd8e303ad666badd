/*
 * Checks what a chat row shows and how it is painted, together with its badge, time text, avatar
 * cache, drag image and context menu. Painting does not wait for slow work: the tile first answers
 * with a placeholder, builds the rich text or decodes the photo in the background, then reports
 * the dialog's id through onRowChanged. The DialogTileTest fixture gathers these ids in loaded, so
 * its tests ask once, wait for the id and ask again to see the kept result. Build and decode
 * counters prove that the work is not repeated.
 */
#include "inbox/chats/tile/dialog_tile.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QImage>
#include <QPainter>

#include "core/ui/theme.h"
#include "inbox/chats/dialog_list_model.h"
#include "inbox/chats/tile/avatar_images.h"
#include "inbox/chats/tile/dialog_context_menu.h"
#include "inbox/chats/tile/dialog_tile_delegate.h"
#include "inbox/chats/tile/draggable_dialog_tile.h"
#include "inbox/chats/tile/dialog_time_text.h"
#include "inbox/chats/tile/messenger_icon.h"
#include "inbox/chats/tile/unread_badge.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using core::MessengerId;

TEST(UnreadBadgeTest, ShowsCountBelowHundredElseCapped) {
  // The cap starts at 100: 99 is still written out, while 100 and 4321 both give "99+".
  const std::vector<std::pair<int, QString>> cases{
      {1, "1"}, {99, "99"}, {100, "99+"}, {4321, "99+"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(UnreadBadge::text(count), text) << count;
  EXPECT_GE(UnreadBadge::size(1).width(), 11);
}

TEST(MessengerIconTest, ComposeDraftsHaveNoBadge) {
  const auto painted = [](MessengerId messenger) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MessengerIcon::paint(painter, QRectF(1, 1, 18, 18), messenger);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
  };
  // Same size, format and fill as in the lambda, so equality means that not a single pixel was
  // painted.
  QImage blank(20, 20, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  EXPECT_EQ(painted(MessengerId::unknown), blank);
  for (const auto messenger : {MessengerId::telegram, MessengerId::whatsapp, MessengerId::imessage})
    EXPECT_NE(painted(messenger), blank);
}

TEST(DialogTimeTextTest, TodayWeekdayOrDate) {
  const core::DatePatterns patterns{.shortDate = "dd.MM.yyyy", .time = "HH:mm"};
  // A Wednesday.
  const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
  // Going back from Wednesday the 16th, Monday the 14th still gives a weekday, but Sunday the 13th
  // already gives the full date. The last case has today's day and month in another year and must
  // not pass for today. A missing time gives an empty text.
  const std::vector<std::pair<std::optional<QDateTime>, QString>> cases{
      {std::nullopt, ""},
      {QDateTime(QDate(2026, 12, 16), QTime(9, 5)), "09:05"},
      {QDateTime(QDate(2026, 12, 14), QTime(23, 0)), "Mon"},
      {QDateTime(QDate(2026, 12, 13), QTime(10, 0)), "13.12.2026"},
      {QDateTime(QDate(2025, 12, 16), QTime(10, 0)), "16.12.2025"},
  };
  for (const auto& [time, text] : cases)
    EXPECT_EQ(dialogTimeText(time, now, patterns), text) << text.toStdString();
}

TEST(DialogTimeTextTest, SystemPatternsHaveNoSecondsAndTheCLocaleReadsAsEnglish) {
  const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
  // The 30 seconds are there to be dropped: 8:09:30 has to read "8:09 AM" or "08:09".
  const QDateTime morning(QDate(2026, 12, 16), QTime(8, 9, 30));
  const QDateTime earlier(QDate(2026, 12, 13), QTime(8, 9));
  struct Case {
    QLocale locale;
    QString time, date;
  };
  // The C locale is expected to give exactly the texts of US English, while German keeps its own
  // order and 24-hour clock.
  for (const auto& c : {Case{QLocale::c(), "8:09 AM", "12/13/26"},
                        Case{QLocale(QLocale::English, QLocale::UnitedStates), "8:09 AM", "12/13/26"},
                        Case{QLocale(QLocale::German, QLocale::Germany), "08:09", "13.12.26"}}) {
    const auto patterns = core::DatePatterns::fromLocale(c.locale);
    EXPECT_EQ(dialogTimeText(morning, now, patterns), c.time) << c.locale.name().toStdString();
    EXPECT_EQ(dialogTimeText(earlier, now, patterns), c.date) << c.locale.name().toStdString();
  }
}

class DialogTileTest : public ::testing::Test {
 protected:
  DialogTileTest() {
    _rowChanged = tile.onRowChanged([this](const core::UnifiedObjectId& id) { loaded << id.value(); });
  }
  // The date is the current time, so a test that compares it must read it back from the preview.
  std::shared_ptr<core::LastMessagePreview> lastMessage(const QString& text) {
    return std::make_shared<core::LastMessagePreview>(module.id("m"), QDateTime::currentDateTime(),
                                                      text);
  }

  testing::FakeChatModule module{MessengerId::whatsapp};
  DialogTile tile{core::ui::ChatsTextStyles(core::ui::appTheme()),
                  core::DatePatterns{.shortDate = "dd.MM.yy", .time = "HH:mm"}};
  QStringList loaded;
  // Held for the whole test so that ids keep arriving. As the last member it is destroyed before
  // loaded and tile, which its callback and source depend on.
  core::Subscription _rowChanged;
};

TEST_F(DialogTileTest, ASelectedRowKeepsTheAvatarAndBadgeApartFromItsHighlight) {
  auto dialog = module.makeDialog("a", "Anna");
  const QRect rect(0, 0, 300, tile.height());
  QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
  // Starts from the theme's background, as a row in the list would, so the gaps around avatar and
  // badge can be told from the highlight.
  image.fill(core::ui::appTheme().colors.background);
  QPainter painter(&image);
  tile.paint(painter, rect, *dialog, DialogTileOptions{.selected = true});
  painter.end();
  // The sampled points come from layout() for the same rect that was painted, so they move along
  // if the sizes change.
  const QRect avatar = tile.layout(rect).avatar;
  const QColor highlight = core::ui::appTheme().colors.secondary;
  // Just outside the avatar's circle, on its left and where the badge meets the row.
  const QColor beside = image.pixelColor(avatar.left() - 1, avatar.center().y());
  EXPECT_NE(beside, highlight) << "the avatar melts into the highlight";
  const QColor belowBadge = image.pixelColor(avatar.right() - 6, avatar.bottom() + 3);
  EXPECT_NE(belowBadge, highlight) << "the badge melts into the highlight";
}

TEST_F(DialogTileTest, DraftWinsOverLastMessage) {
  auto dialog = module.makeDialog("a", "Anna");
  dialog->setLastMessagePreview(lastMessage("see you"));
  EXPECT_EQ(tile.preview(*dialog).kind, TilePreviewKind::plain);
  EXPECT_EQ(tile.preview(*dialog).text, "see you");

  // The last message stays set, so the draft has to win over it rather than fill a gap.
  dialog->setNativeDraft(core::DialogDraft{.text = "half written"});
  const auto preview = tile.preview(*dialog);
  EXPECT_EQ(preview.kind, TilePreviewKind::draftText);
  EXPECT_EQ(preview.text, "half written");

  auto empty = module.makeDialog("b", "Ben");
  EXPECT_EQ(tile.preview(*empty).kind, TilePreviewKind::plain);
  EXPECT_EQ(tile.preview(*empty).text, "");
}

TEST_F(DialogTileTest, RichPreviewShowsLoadingUntilBuiltThenKeepsIt) {
  auto dialog = module.makeDialog("a", "Anna");
  auto preview = lastMessage("plain");
  // Shared through a pointer, because the builder may be copied and every copy has to raise the
  // same count.
  auto builds = std::make_shared<int>(0);
  preview->setMessageSpanBuilder(
      [builds](core::ui::ChatsTextStyles) -> QCoro::Task<core::RichTextSpan> {
        // Captures of a coroutine lambda live in the lambda object, not in the coroutine's frame,
        // so the counter is touched before the first suspension and not after it.
        ++*builds;
        // Forces a real suspension; without it the span could be ready at once and the loading
        // state would not be seen.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return core::RichTextSpan{"<b>rich</b>"};
      });
  dialog->setLastMessagePreview(preview);

  // This first call starts the build and can only report that it is loading.
  EXPECT_EQ(tile.preview(*dialog).kind, TilePreviewKind::spanLoading);
  testing::waitUntil([&] { return loaded.contains(dialog->id().value()); });
  const auto shown = tile.preview(*dialog);
  EXPECT_EQ(shown.kind, TilePreviewKind::span);
  EXPECT_EQ(shown.text, "<b>rich</b>");
  // The second preview() call took the kept span instead of building another.
  EXPECT_EQ(*builds, 1);
}

TEST_F(DialogTileTest, DraftSpanIsBuiltOncePerDraft) {
  auto dialog = module.makeDialog("a", "Anna");
  auto builds = std::make_shared<int>(0);
  const core::SpanBuilder builder =
      [builds](core::ui::ChatsTextStyles) -> QCoro::Task<core::RichTextSpan> {
    ++*builds;
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return core::RichTextSpan{"<i>draft</i>"};
  };
  dialog->setNativeDraft(core::DialogDraft{.text = "draft", .spanBuilder = builder});
  EXPECT_EQ(tile.preview(*dialog).kind, TilePreviewKind::draftLoading);
  testing::waitUntil([&] { return !loaded.isEmpty(); });
  EXPECT_EQ(tile.preview(*dialog).kind, TilePreviewKind::draftSpan);
  EXPECT_EQ(*builds, 1);

  // The builder is the same but the draft is new, so the span kept for the first draft no longer
  // counts: the state returns to loading and the builder runs a second time.
  dialog->setNativeDraft(core::DialogDraft{.text = "draft 2", .spanBuilder = builder});
  EXPECT_EQ(tile.preview(*dialog).kind, TilePreviewKind::draftLoading);
  // One report per finished draft span, so two drafts give two entries, both with the same dialog
  // id.
  testing::waitUntil([&] { return loaded.size() == 2; });
  EXPECT_EQ(*builds, 2);
}

// A person's photo as a module's primary info gives it.
class PhotoInfo final : public core::DialogPrimaryInfo {
 public:
  explicit PhotoInfo(QString path) : _path(std::move(path)) {}
  std::optional<QString> title() const override { return QStringLiteral("Anna"); }
  std::optional<core::DialogAvatar> avatar() const override { return core::DialogAvatar{_path}; }
  bool isGroup() const override { return false; }

 private:
  QString _path;
};

// The default size is larger than an avatar and not square, so the scaling to a square shows in
// the result. A single colour in a lossless PNG lets tests compare one pixel exactly.
QString savedPhoto(const testing::TempDir& dir, const QString& name, QSize size = {1200, 800}) {
  QImage photo(size, QImage::Format_RGB32);
  photo.fill(Qt::red);
  const QString path = dir.file(name);
  photo.save(path);
  return path;
}

TEST_F(DialogTileTest, APhotoIsDecodedOnceAtTheDrawnSizeWhileTheRowPaintsWithoutIt) {
  // Must outlive the decoding, which reads the file only after the first paint.
  const testing::TempDir dir;
  auto dialog = module.makeDialog("a", "Anna");
  dialog->updatePrimaryInfo(std::make_shared<PhotoInfo>(savedPhoto(dir, "anna.png")));
  QImage canvas(DialogTile::kAvatarSize + 40, tile.height(), QImage::Format_ARGB32_Premultiplied);
  const QRect row(QPoint(), canvas.size());
  // The avatar sits kPadding from the left edge and is centred in the row's height, so this is the
  // middle of the photo.
  const QPoint avatarCentre(DialogTile::kPadding + DialogTile::kAvatarSize / 2, row.center().y());
  const auto paint = [&] {
    // Wiped on each call, so red from an earlier paint cannot pass for a result of this one.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    tile.paint(painter, row, *dialog, {});
  };

  paint();
  EXPECT_NE(canvas.pixelColor(avatarCentre), QColor(Qt::red)) << "the paint does not decode";
  testing::waitUntil([&] { return loaded.contains(dialog->id().value()); });
  // Repeated paints must draw the kept picture; the count below stays at one decoding.
  for (int i = 0; i < 3; ++i) paint();
  EXPECT_EQ(canvas.pixelColor(avatarCentre), QColor(Qt::red));
  EXPECT_EQ(tile.avatars().decodings(), 1);
  // Asking for the same source at the same size finds the kept picture, so the optional holds a
  // value. The 1200 by 800 photo has become a square of the drawn size.
  EXPECT_EQ(tile.avatars().image(dialog->primaryInfo()->avatar()->imageProvider,
                                 DialogTile::kAvatarSize)->size(),
            QSize(DialogTile::kAvatarSize, DialogTile::kAvatarSize));
}

TEST(AvatarImagesTest, KeepsPicturesUpToItsBoundDroppingTheLeastRecentlyDrawn) {
  const testing::TempDir dir;
  constexpr int kPixels = 48;
  // The bound is in bytes: a 48 by 48 picture at 4 bytes a pixel takes 9216, so 18432 leaves room
  // for exactly two.
  AvatarImages images(2 * kPixels * kPixels * 4);
  const QStringList paths{savedPhoto(dir, "a.png", {100, 100}), savedPhoto(dir, "b.png", {100, 100}),
                          savedPhoto(dir, "c.png", {100, 100})};
  // Each picture is finished before the next is asked for, which fixes the order of use as a, b,
  // c. The wait may ask many times for one path, yet the count of three shows that a pending
  // decoding is not started again.
  for (const auto& path : paths)
    testing::waitUntil([&] { return images.image(path, kPixels).has_value(); });
  EXPECT_EQ(images.decodings(), 3);
  EXPECT_TRUE(images.image(paths[2], kPixels));
  EXPECT_TRUE(images.image(paths[1], kPixels));
  // This request finds nothing and so starts a decoding itself, which makes the count four.
  EXPECT_FALSE(images.image(paths[0], kPixels)) << "dropped for the newer two";
  EXPECT_EQ(images.decodings(), 4);
  EXPECT_TRUE(images.image(dir.file("missing.png"), kPixels) == std::nullopt);
  // An empty optional means "not decoded yet". A file that cannot be read ends as a null image
  // inside the optional, so a caller can tell failed from pending.
  testing::waitUntil([&] { return images.image(dir.file("missing.png"), kPixels).has_value(); });
  EXPECT_TRUE(images.image(dir.file("missing.png"), kPixels)->isNull()) << "unreadable, kept";
}

TEST_F(DialogTileTest, ARowIsShownOnceHoweverOftenItIsPainted) {
  DialogListModel model;
  auto dialog = module.makeDialog("a", "Anna");
  model.setRows({dialog});
  int shown = 0;
  DialogTileDelegate delegate(model, tile, {.onShown = [&](const DialogPtr&) { ++shown; }});
  QImage canvas(300, tile.height(), QImage::Format_ARGB32_Premultiplied);
  // Declared after the canvas, so it is destroyed first; a painter must not outlive the image it
  // paints on.
  QPainter painter(&canvas);
  QStyleOptionViewItem option;
  option.rect = canvas.rect();
  // The delegate calls onShown for the first of these paints only.
  for (int i = 0; i < 3; ++i) delegate.paint(&painter, option, model.index(0));
  EXPECT_EQ(shown, 1);
  // The dialog is the same, but setting the rows again forgets what was shown, so the next paint
  // reports it once more.
  model.setRows({dialog});
  delegate.paint(&painter, option, model.index(0));
  EXPECT_EQ(shown, 2) << "a new list shows its rows anew";
}

TEST_F(DialogTileTest, TheDraggedImageShrinksOverASplitInboxTabAndWidensAgain) {
  auto dialog = module.makeDialog("a", "Anna");
  auto other = module.makeDialog("b", "Ben");
  // Holds the chat being dragged over a split inbox tab, or null when there is none; the feedback
  // reacts only to its own dialog.
  core::ValueNotifier<DialogPtr> draggedOver;
  DragFeedback feedback(DraggableDialogTile::dragImage(tile, *dialog, {}), dialog, &draggedOver);
  EXPECT_EQ(feedback.boxWidth(), 300);
  draggedOver.set(other);
  // Long enough for a wrongly started animation to change the width before the check.
  testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(feedback.boxWidth(), 300) << "another chat's drag";
  draggedOver.set(dialog);
  // Setting the value only starts the animation; the width moves from 300 to 100 as the event loop
  // runs.
  EXPECT_EQ(feedback.boxWidth(), 300) << "animated, not at once";
  testing::waitUntil([&] { return feedback.boxWidth() == 100; });
  draggedOver.set(nullptr);
  testing::waitUntil([&] { return feedback.boxWidth() == 300; });
}

TEST_F(DialogTileTest, TimeIsTheLastMessageElseTheDialogDate) {
  auto dialog = module.makeDialog("a", "Anna");
  // With neither a message nor a date of its own, the dialog has no time to show.
  EXPECT_FALSE(DialogTile::tileTime(*dialog));
  // Far enough from the message's time of now that the two sources cannot be confused.
  const QDateTime own = QDateTime::currentDateTime().addDays(-30);
  dialog->setDate(own);
  EXPECT_EQ(DialogTile::tileTime(*dialog), own);
  auto message = lastMessage("x");
  dialog->setLastMessagePreview(message);
  EXPECT_EQ(DialogTile::tileTime(*dialog), message->date());
}

TEST_F(DialogTileTest, PaintsEveryKindOfRowWithoutTouchingTheDialog) {
  // Loading title, muted, draft, huge unread count, compose: the painter copes with each.
  auto loading = module.makeDialog("a", std::nullopt);
  // Uses the id the dialog was made with, so the setting applies to this row.
  module.notificationSettings().addById(
      module.id("a"), core::DialogNotificationSettings{.dialogId = module.id("a"), .muted = true});
  loading->setUnreadCount(1000);
  // Far wider than the 360 pixel row, so the text has to be cut to fit.
  loading->setNativeDraft(core::DialogDraft{.text = QString(500, QChar('x'))});
  QImage image(360, tile.height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  tile.paint(painter, image.rect(), *loading, {.selected = true, .isCompose = true});
  painter.end();
  // The image was filled with black, so any other colour near the corner comes from the row
  // itself.
  EXPECT_NE(image.pixel(5, 5), QColor(Qt::black).rgb()) << "the selected row is filled";
  EXPECT_EQ(loading->unreadCount(), 1000);
}

class DialogMenuTest : public ::testing::Test {
 protected:
  QStringList labels(const DialogPtr& dialog) {
    QStringList result;
    // The items are worked out anew on each call, so a changed state shows without rebuilding the
    // actions.
    for (const auto& item : dialogMenuItems(dialog, actions)) result << item.label;
    return result;
  }

  testing::FakeChatModule module{MessengerId::telegram};
  bool important = false;
  bool splitInboxSelected = false;
  QStringList ran;
  // The lambdas read the flags when called, so a test can flip important or splitInboxSelected
  // afterwards. Designated initializers must follow the order in which the members are declared.
  DialogMenuActions actions{
      .toggleNotificationSettings = [this](const DialogPtr&) { ran << "mute"; },
      .markRead = [this](const DialogPtr&) { ran << "read"; },
      .isDialogImportant = [this](const core::UnifiedObjectId&) { return important; },
      .toggleImportant = [this](const DialogPtr&) { ran << "important"; },
      .addToSplitInbox = [this](const DialogPtr&) { ran << "add"; },
      .splitInboxSelected = [this] { return splitInboxSelected; },
      .removeFromSplitInbox = [this](const DialogPtr&) { ran << "remove"; },
  };
};

TEST_F(DialogMenuTest, ItemsFollowTheDialogsState) {
  auto dialog = module.makeDialog("a", "Anna");
  // No unread messages means no "Mark as Read", and without a selected split inbox there is
  // nothing to remove from.
  EXPECT_EQ(labels(dialog), (QStringList{"Mute", "Add to Important", "Add to Split Inbox"}));

  // Muted by the flag although the end date has passed.
  module.notificationSettings().addById(
      dialog->id(),
      core::DialogNotificationSettings{.dialogId = dialog->id(),
                                       .muted = true,
                                       .mutedUntil = QDateTime::currentDateTime().addDays(-1)});
  dialog->setUnreadCount(2);
  important = true;
  splitInboxSelected = true;
  // Muting and importance swap their label for the opposite one, but "Add to Split Inbox" stays
  // beside the added "Remove from Split Inbox".
  EXPECT_EQ(labels(dialog), (QStringList{"Unmute", "Mark as Read", "Remove from Important",
                                         "Add to Split Inbox", "Remove from Split Inbox"}));
  // Selecting each item in turn proves that label and action belong together. "Unmute" runs the
  // same toggle as "Mute", hence "mute" as the first entry.
  for (const auto& item : dialogMenuItems(dialog, actions)) item.onSelected();
  EXPECT_EQ(ran, (QStringList{"mute", "read", "important", "add", "remove"}));
}

}  // namespace
}  // namespace lumra::inbox
