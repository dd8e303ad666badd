/*
 * Checks how a message caption measures itself, what lies under a point of it and what a click or
 * drag there does. Captions are built from TDLib's formatted text JSON through the same span
 * conversion in each test, with custom emoji drawn from local fakes. Clicked links land in a
 * recording opener, or in DesktopUrlHandler where the platform's own opener is under test. Mouse
 * events go through QTest, so the widgets have to be sized and shown before they are clicked.
 */
#include "telegram/module/message/content/message_caption_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTest>

#include "conversation/message_list/message_list_view.h"
#include "core/scope/base_platform.h"
#include "core/ui/chats_text_styles.h"
#include "desktop_url_handler.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/test_support.h"
#include "telegram/engine/text/formatted_text_style.h"
#include "telegram/module/message/content/custom_emoji_view.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::telegram {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::waitUntil;

// Finds a sticker for whatever id is asked, so an emoji needs no account.
QCoro::Task<std::optional<json>> anySticker(std::int64_t id) {
  co_return json{{"@type", "sticker"}, {"id", id}};
}

// Ignores the sticker and paints the size asked for, so an emoji can be drawn without a file.
QCoro::Task<QImage> redSquare(json, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  co_return image;
}

// Counts the releases that reach a view.
class ReleaseCounter final : public QObject {
 public:
  // Returning false lets the event go on to the view, so counting does not change what the view
  // does.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) ++releases;
    return false;
  }
  int releases = 0;
};

class MessageCaptionWidgetTest : public ::testing::Test {
 protected:
  MessageCaptionWidget* caption(const json& entities, const std::string& text) {
    return caption(entities, text, opener);
  }
  // Takes the opener as an argument for the test that uses the platform's own; the overload above
  // passes the recording one.
  static MessageCaptionWidget* caption(const json& entities, const std::string& text,
                                       platform::UrlOpener& urlOpener) {
    const FormattedTextStyle style =
        FormattedTextStyle::forMessage(core::ui::ChatsTextStyles(core::ui::appTheme()));
    const json formatted{{"@type", "formattedText"}, {"text", text}, {"entities", entities}};
    return new MessageCaptionWidget(FormattedTextSpans::toSpan(formatted, style),
                                    CustomEmojiSource{anySticker, redSquare}, urlOpener);
  }
  // Offsets and lengths count UTF-16 units, as in TDLib and QString.
  static json entity(int offset, int length, json type) {
    return {{"@type", "textEntity"}, {"offset", offset}, {"length", length}, {"type", type}};
  }

  platform::RecordingUrlOpener opener;
};

TEST_F(MessageCaptionWidgetTest, ALineMeasuresItsTextWidenedToTheMinimum) {
  std::unique_ptr<MessageCaptionWidget> view(caption(json::array(), "Summit"));
  const QSize natural = view->layoutSize(0, 1000);
  // The text has to be narrower than 200 by itself, or the next check would not show any widening.
  EXPECT_GT(natural.width(), 0);
  EXPECT_LT(natural.width(), 200);
  EXPECT_EQ(view->layoutSize(200, 1000), QSize(200, natural.height()));
  // The widget's own minimum width widens its size hint in the same way and leaves the height
  // alone.
  view->setMinimumWidth(300);
  EXPECT_EQ(view->sizeHint(), QSize(300, natural.height()));
}

TEST_F(MessageCaptionWidgetTest, SeveralLinesAreAsWideAsTheLongest) {
  std::unique_ptr<MessageCaptionWidget> longest(caption(json::array(), "the longest of the lines"));
  std::unique_ptr<MessageCaptionWidget> view(
      caption(json::array(), "short\nthe longest of the lines\nmid length"));
  const QSize size = view->layoutSize(0, 1000);
  EXPECT_EQ(size.width(), longest->layoutSize(0, 1000).width());
  // The one pixel allows for rounding. If a line were 18.4 high and rounded up to 19, three would
  // make 57, while the three laid out together take 55.2, rounded up to 56.
  EXPECT_GE(size.height(), 3 * longest->layoutSize(0, 1000).height() - 1);
  // Wrapped within a narrow width, the caption grows taller and stays within it.
  const QSize narrow = view->layoutSize(0, 60);
  EXPECT_LE(narrow.width(), 60);
  EXPECT_GT(narrow.height(), size.height());
  EXPECT_EQ(view->plainText(), "short\nthe longest of the lines\nmid length");
  EXPECT_EQ(view->accessibleName(), view->plainText());
}

TEST_F(MessageCaptionWidgetTest, ATapReachesTheLinkUnderItOrTheEmojiView) {
  // "go x see": a url over "go", a custom emoji on "x".
  const json entities{entity(0, 2, {{"@type", "textEntityTypeTextUrl"}, {"url", "https://a.example/"}}),
                      entity(3, 1, {{"@type", "textEntityTypeCustomEmoji"},
                                    {"custom_emoji_id", "77"}})};
  std::unique_ptr<MessageCaptionWidget> view(caption(entities, "go x see"));
  // Hit testing works on the laid out text, so the view gets its size first.
  view->resize(view->sizeHint());
  view->show();
  ASSERT_EQ(view->inlineChildren().size(), 1);
  CustomEmojiView* emoji = view->inlineChildren()[0];
  EXPECT_EQ(emoji->customEmojiId(), 77);
  // The emoji's image comes from coroutines, so it may not be there right after show().
  waitUntil([&] { return emoji->isDrawn(); });

  // Two pixels in from the left is inside "go", and the middle of the height is on the only line.
  const QPoint onLink(2, view->height() / 2);
  const auto linkHit = view->hitTest(onLink);
  EXPECT_TRUE(linkHit.text);
  EXPECT_EQ(linkHit.href, "https://a.example/");
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, onLink);
  ASSERT_EQ(opener.openedUrls().size(), 1);
  EXPECT_EQ(opener.openedUrls()[0], QUrl("https://a.example/"));

  const QPoint onEmoji = emoji->geometry().center();
  EXPECT_EQ(view->hitTest(onEmoji).child, emoji);
  ReleaseCounter counter;
  emoji->installEventFilter(&counter);
  // The click is sent to the caption, not to the emoji, so the count shows that the caption passes
  // the release on, and does so once.
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, onEmoji);
  EXPECT_EQ(counter.releases, 1);
  // Still the one link from before: the tap on the emoji opened nothing.
  EXPECT_EQ(opener.openedUrls().size(), 1);

  // Plain text hits the text and opens nothing.
  const QPoint onText(view->width() - 3, view->height() / 2);
  // Three pixels from the right edge is inside "see".
  const auto textHit = view->hitTest(onText);
  EXPECT_TRUE(textHit.text);
  EXPECT_EQ(textHit.href, std::nullopt);
  // The emoji's own character is left out, so the spaces on both sides of it meet.
  EXPECT_EQ(view->plainText(), "go  see");
}

// The opener this machine's platform hands the message rows: a link to this machine is the
// user's browser's to open, never fetched on the user's behalf.
TEST_F(MessageCaptionWidgetTest, ALinkToThisMachineGoesToTheDesktopUnfetched) {
  // Serves the page for real, so a fetch would succeed and show up in its requests.
  testing::LoopbackServer server;
  server.serve("/page", "a local page");
  server.start();
  // Has to be in place before the click, or the address would go to the user's real browser.
  testing::DesktopUrlHandler desktop;
  core::ChannelMessenger channels;
  const auto platform = core::BasePlatform::system(channels);
  const QUrl page = server.url("/page");
  const json link{
      entity(0, 4, {{"@type", "textEntityTypeTextUrl"}, {"url", page.toString().toStdString()}})};
  QWidget window;
  // The window becomes the view's parent and deletes it.
  auto* view = caption(link, "open it", *platform.urlOpener);
  view->setParent(&window);
  view->resize(view->sizeHint());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, view->height() / 2));

  EXPECT_EQ(desktop.opened(), QList<QUrl>{page});
  // A fetch could start after the click returns, so the test gives it time before it checks that
  // none came.
  testing::pumpEvents(200ms);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(MessageCaptionWidgetTest, ADragOverTheCaptionInAMessageListSelectsAndCopiesItsText) {
  conversation::MessageListView list(
      [&](const QString&) { return caption(json::array(), "first line\nsecond line"); });
  list.resize(400, 300);
  list.setItems({{"c"}});
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // The list may build the row only once it is laid out. The cast below is sound because the
  // list's builder returns nothing but captions.
  waitUntil([&] { return list.rowOf("c") && list.rowOf("c")->isVisible(); });
  auto* view = static_cast<MessageCaptionWidget*>(list.rowOf("c"));
  // Two lines share the height, so half of it is one line. With a height of 40, y 10 is the middle
  // of the first line and y 30 the middle of the second.
  const int line = view->height() / 2;
  // From inside "first" to inside "second".
  const QPoint from(12, line / 2);
  const QPoint to(30, line * 3 / 2);
  const int start = view->selectionOffsetAt(from);
  const int end = view->selectionOffsetAt(to);
  // The drag must start after the first character and end inside the second line. "first line" and
  // its line break take offsets 0 to 10, so "second" starts at 11.
  ASSERT_GT(start, 0);
  ASSERT_GT(end, 11);
  // Events go to the window, so the list sees them on their usual way to the row.
  QWindow* window = list.windowHandle();
  QTest::mousePress(window, Qt::LeftButton, {}, view->mapTo(&list, from));
  QTest::mouseMove(window, view->mapTo(&list, to));
  QTest::mouseRelease(window, Qt::LeftButton, {}, view->mapTo(&list, to));
  // Emptied after the drag, so only the key press can have put the text there.
  QApplication::clipboard()->clear();
  QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
  // With a start of 2 and an end of 14, for example, the copy is the 12 characters from "rst line"
  // through "sec", with the line break between them.
  EXPECT_EQ(QApplication::clipboard()->text(),
            QString("first line\nsecond line").mid(start, end - start));
}

}  // namespace
}  // namespace lumra::telegram
