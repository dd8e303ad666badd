/*
 * Checks the small widgets around the chat input, each built on its own: previews of attached
 * media, the tile of a quoted message, the floating button and the suggested replies. Mouse clicks
 * are simulated, and the widgets report them through callbacks that count or collect. The tests
 * compare those results, and the order in which they came, with what the widgets show.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "conversation/input/chat_message_suggestion_widget.h"
#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/input/input_media_file_preview.h"
#include "conversation/input/input_media_image_previews.h"
#include "conversation/input/input_media_preview.h"
#include "conversation/input/message_suggestions_sliver_list.h"
#include "conversation/input/message_to_reply_tile.h"
#include "core/ui/button.h"
#include "support/test_support.h"

namespace lumra::conversation {
namespace {

using Suggestion = features::ChatMessageSuggestionDto;

// Finds the label by its object name and does not check for null, so a card without that name
// crashes the test.
QString sizeShown(const InputMediaFilePreview& card) {
  return card.findChild<QLabel*>(QStringLiteral("size"))->text();
}

TEST(InputMediaFilePreviewTest, ShowsTheFileLengthInDecimalUnitsAndZeroForAFileGone) {
  testing::TempDir dir;
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{0, "0 B"},          {1000, "1000 B"},   {1001, "1.0 KB"}, {999999, "1000.0 KB"},
               {1000001, "1.0 MB"}, {2550000, "2.5 MB"}};
  for (const auto& c : cases) {
    const QString path = dir.file(QString("f%1.bin").arg(c.bytes));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(c.bytes, 'x'));
    // The card is given only the path, so the bytes must be on disk before it is built.
    file.close();
    InputMediaFilePreview card(path);
    EXPECT_EQ(sizeShown(card), c.text) << c.bytes;
  }
  // Takes a file that the loop wrote with 1001 bytes, so "0 B" below can only come from its
  // absence. The name still shows, as it comes from the path.
  const QString gone = dir.file("f1001.bin");
  ASSERT_TRUE(QFile::remove(gone));
  InputMediaFilePreview card(gone);
  EXPECT_EQ(sizeShown(card), "0 B");
  EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("name"))->text(), "f1001.bin");
}

// Only the suffix of the last path component counts, and case matters: "pics.png/notes" has no
// suffix and "archive.png.zip" ends in zip. The test creates none of these files, so the choice
// rests on the path alone.
TEST(InputMediaPreviewTest, OnlyExactLowerCasePictureExtensionsShowAsPictures) {
  const struct {
    const char* path;
    bool picture;
  } cases[] = {{"/tmp/photo.png", true},       {"/tmp/photo.PNG", false},
               {"/tmp/a.jpg", true},           {"/tmp/a.jpeg", true},
               {"/tmp/a.webp", true},          {"/tmp/a.gif", true},
               {"/tmp/a.heic", false},         {"/tmp/README", false},
               {"/tmp/pics.png/notes", false}, {"/tmp/archive.png.zip", false}};
  for (const auto& c : cases) {
    // The preview comes without a parent, so the test has to delete it.
    std::unique_ptr<QWidget> preview(InputMediaPreview::previewOf(InputMediaFile{c.path}));
    EXPECT_EQ(dynamic_cast<InputMediaFileImagePreview*>(preview.get()) != nullptr, c.picture)
        << c.path;
    EXPECT_EQ(dynamic_cast<InputMediaFilePreview*>(preview.get()) != nullptr, !c.picture) << c.path;
  }
  // Pasted bytes have no path; the item's type alone picks the preview, even though these bytes
  // are no picture.
  std::unique_ptr<QWidget> pasted(InputMediaPreview::previewOf(InputMediaImage{"bytes"}));
  EXPECT_NE(dynamic_cast<InputMediaMemoryImagePreview*>(pasted.get()), nullptr);
}

TEST(InputMediaPreviewTest, EachRemoveButtonReportsItsOwnItem) {
  const std::vector<InputMediaItem> items{InputMediaFile{"/tmp/one.txt"},
                                          InputMediaImage{QByteArray("not a picture")},
                                          InputMediaFile{"/tmp/three.txt"}};
  std::vector<InputMediaItem> removed;
  InputMediaPreview strip(items, [&](const InputMediaItem& item) { removed.push_back(item); });
  // The strip needs a size and has to be shown, so that its buttons are laid out before their
  // positions are compared and clicked.
  strip.resize(600, InputMediaPreview::kHeight);
  strip.show();
  EXPECT_EQ(strip.height(), 50);
  auto buttons = strip.widget()->findChildren<core::ui::Button*>();
  ASSERT_EQ(buttons.size(), 3);
  // findChildren follows the object tree, not the screen, so the buttons are sorted by their x in
  // the window to match the order of the items.
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) {
    return a->mapTo(b->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
  });
  // Pressing the middle and the last button shows up a callback bound to the wrong item. The
  // middle item's bytes cannot be decoded, yet it still has its button.
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  QTest::mouseClick(buttons[2], Qt::LeftButton);
  EXPECT_EQ(removed, (std::vector<InputMediaItem>{items[1], items[2]}));
}

TEST(MessageToReplyTileTest, TheCloseButtonCancelsTheReplyAndThePreviewIsShown) {
  int closed = 0;
  auto* preview = new QLabel("Quoted message");
  MessageToReplyTile tile(preview, [&] { ++closed; });
  tile.resize(500, tile.sizeHint().height());
  tile.show();
  // A widget counts as visible only when its ancestors are shown too, so this also proves that the
  // tile took the label in.
  EXPECT_TRUE(preview->isVisible());
  auto* close = tile.findChild<core::ui::Button*>();
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(closed, 1);
}

TEST(FloatingBottomChatButtonTest, AnInvisibleButtonLeavesNoGapAndAVisibleOnePresses) {
  // Builds a column of two labels with the button between them, or without it for null, as the
  // height to compare with. The layout makes the host their parent, so deleting the host frees the
  // button too.
  const auto column = [](FloatingBottomChatButton* button) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setSpacing(8);
    layout->addWidget(new QLabel("above"));
    if (button) layout->addWidget(button);
    layout->addWidget(new QLabel("below"));
    return std::unique_ptr<QWidget>(host);
  };
  int pressed = 0;
  const auto without = column(nullptr);
  const auto hidden = column(new FloatingBottomChatButton(
      "Mark done", [&] { ++pressed; }, false));
  auto* shownButton = new FloatingBottomChatButton(
      "Mark done", [&] { ++pressed; }, true);
  const auto shown = column(shownButton);
  // Equal heights mean that the hidden button costs neither its own height nor the layout's
  // spacing of 8 pixels.
  EXPECT_EQ(hidden->sizeHint().height(), without->sizeHint().height());
  EXPECT_GT(shown->sizeHint().height(), without->sizeHint().height());
  shown->show();
  QTest::mouseClick(shownButton, Qt::LeftButton);
  EXPECT_EQ(pressed, 1);
}

struct SuggestionsCase {
  const char* name;
  bool isLoading;
  // Shows the given suggestions even while `isLoading` is set.
  bool showImmediately;
  // Texts from the top; empty ones are placeholders.
  std::vector<QString> shown;
  bool pressable;
};

// While loading, three placeholders stand in although four suggestions were given;
// `showImmediately` overrides that.
TEST(MessageSuggestionsSliverListTest, EntriesAreNumberedFromTheTopAndPlaceholdersCannotBePressed) {
  const std::vector<Suggestion> suggestions{
      {"Sure!"}, {"On my way"}, {"Call me later"}, {"Thanks"}};
  const SuggestionsCase cases[] = {
      {"loading", true, false, {"", "", ""}, false},
      {"loaded", false, false, {"Sure!", "On my way", "Call me later", "Thanks"}, true},
      {"shown at once while loading",
       true,
       true,
       {"Sure!", "On my way", "Call me later", "Thanks"},
       true},
  };
  for (const auto& c : cases) {
    std::vector<QString> pressed;
    MessageSuggestionsSliverList list(
        suggestions, [&](const Suggestion& s) { pressed.push_back(s.messageText); }, c.isLoading,
        c.showImmediately);
    list.resize(400, 400);
    list.show();
    const auto entries = list.entries();
    // Stops the test on a wrong count, since the loop below indexes `shown` by entry.
    ASSERT_EQ(entries.size(), c.shown.size()) << c.name;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i]->number(), int(i) + 1) << c.name;
      EXPECT_EQ(entries[i]->text(), c.shown[i]) << c.name;
      EXPECT_EQ(entries[i]->showsPlaceholder(), c.shown[i].isEmpty()) << c.name;
      if (i > 0) {
        EXPECT_GT(entries[i]->y(), entries[i - 1]->y()) << c.name;
      }
      // Placeholders are clicked as well, to prove that they report nothing.
      QTest::mouseClick(entries[i], Qt::LeftButton);
    }
    const std::vector<QString> expected = c.pressable ? c.shown : std::vector<QString>();
    EXPECT_EQ(pressed, expected) << c.name;
  }
}

// The list starts with no suggestions and three placeholders, then shrinks to two entries. The
// entries are fetched again after the change, as the earlier pointers may no longer be valid.
TEST(MessageSuggestionsSliverListTest, LoadedSuggestionsReplaceThePlaceholdersInPlace) {
  std::vector<QString> pressed;
  MessageSuggestionsSliverList list(
      {}, [&](const Suggestion& s) { pressed.push_back(s.messageText); }, true, false);
  list.show();
  ASSERT_EQ(list.entries().size(), 3u);
  list.setSuggestions({{"Yes"}, {"No"}}, false);
  const auto entries = list.entries();
  ASSERT_EQ(entries.size(), 2u);
  QTest::mouseClick(entries[1], Qt::LeftButton);
  EXPECT_EQ(pressed, std::vector<QString>{"No"});
  // QWIDGETSIZE_MAX is Qt's value for no maximum: any limit on the height during the change has to
  // be lifted in the end.
  testing::waitUntil([&] { return list.maximumHeight() == QWIDGETSIZE_MAX; });
}

// Two things are kept apart here: an empty text brings the placeholder, while a missing callback
// disables the widget. Both widgets are clicked, and only the one with a callback counts.
TEST(ChatMessageSuggestionWidgetTest, AnEmptyTextShowsThePlaceholderYetStaysPressable) {
  int pressed = 0;
  ChatMessageSuggestionWidget empty("", 2, [&] { ++pressed; });
  ChatMessageSuggestionWidget inert("Hello", 1, {});
  for (auto* widget : {&empty, &inert}) {
    widget->resize(widget->sizeHint());
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  EXPECT_TRUE(empty.showsPlaceholder());
  EXPECT_FALSE(inert.showsPlaceholder());
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(inert.isEnabled());
  // A narrow list wraps a long suggestion instead of cutting it.
  ChatMessageSuggestionWidget longOne(QString("word ").repeated(40), 3, [] {});
  // The text is 200 characters long, so at 200 pixels it needs more lines, and more height, than
  // at 2000.
  EXPECT_GT(longOne.heightForWidth(200), longOne.heightForWidth(2000));
}

}  // namespace
}  // namespace lumra::conversation
