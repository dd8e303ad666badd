/*
 * Checks the previews built for received messages and for drafts, comparing their pieces (text,
 * icon, gap, image, emoji) with values held in JSON fixtures. The fixture class attaches the user
 * and message providers to an in-memory account, while a fake downloader answers file requests and
 * records them. `preview` runs the coroutine to its end with a fixed author and fixed colours, so
 * a test supplies just the content and, where wanted, a quote. Picture sizes, the round mask,
 * sticker pictures and forwarded drafts have tests of their own beside the table-driven ones.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "core/l10n/app_localization.h"
#include "support/test_support.h"
#include "tdlib_fixtures.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/providers/entity_providers.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/engine/text/input_message_content_preview.h"
#include "telegram/engine/text/message_content_preview.h"
#include "testing/in_memory_account/in_memory_account.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using Kind = PreviewPiece::Kind;
using testing::await;
using namespace std::chrono_literals;

// Files by id; an unknown id is refused as TDLib refuses it.
class FakeFiles : public FileDownloader {
 public:
  // The request is recorded before the lookup, so a refused id is counted too. As this is a
  // coroutine, the exception is thrown when the task is awaited, not at the call.
  QCoro::Task<QString> download(std::int64_t fileId, int priority) override {
    requests.emplace_back(fileId, priority);
    const auto it = paths.find(fileId);
    if (it == paths.end()) throw TdlibCoreException("File not found", "FilesProvider", 404);
    const QString path = it->second;
    co_return path;
  }
  std::map<std::int64_t, QString> paths;
  std::vector<std::pair<std::int64_t, int>> requests;
};

// Shaped as TDLib sends a quote: the words sit in a nested formattedText, here without entities.
json textQuote(const std::string& text) {
  return {{"@type", "textQuote"},
          {"text", {{"@type", "formattedText"}, {"text", text}, {"entities", json::array()}}},
          {"position", 0},
          {"is_manual", true}};
}

class ContentPreviewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is pinned to English because expected texts are compared character for
    // character.
    core::S::load(core::AppLocale{"en", {}});
    S::load();
    // Only user 7 exists. A request for id 8, for example, gets the 404 error, so content naming a
    // stranger has to cope with a failed lookup.
    account.answerWith("getUser", [](const json& request) -> std::optional<json> {
      if (request["user_id"] == 7)
        return json{{"@type", "user"}, {"id", 7}, {"first_name", "Ann"}, {"last_name", "Lee"}};
      return json{{"@type", "error"}, {"code", 404}, {"message", "User not found"}};
    });
    // Awaited here so that both providers are attached before a test body asks for a preview.
    await(users.attach(account.toolbox()));
    await(messages.attach(account.toolbox()));
    // The sizes expected below follow from these 20 pixels: a message's icon is 20, the gap after
    // it 4 and a sticker picture 20 x 20.
    style.font.setPixelSize(20);
    style.color = Qt::black;
  }

  // Red goes to the author's name and blue to the icon, so a test can tell which colour reached
  // which piece.
  PreviewSpan preview(const json& content, std::optional<json> quote = std::nullopt) {
    return await(MessageContentPreview::getPreview(sources(), content, Qt::red, Qt::blue, style,
                                                   QString("Ann"), std::move(quote)),
                 30s);
  }
  ContentPreviewSources sources() { return {users, messages, files}; }

  testing::InMemoryAccount account;
  UsersProvider users;
  MessagesProvider messages;
  FakeFiles files;
  core::ui::ChatTextStyle style;
};

// Reduces a preview to the order of its pieces, which lets one comparison check the whole layout.
std::vector<Kind> kindsOf(const PreviewSpan& span) {
  std::vector<Kind> kinds;
  for (const auto& piece : span.children) kinds.push_back(piece.kind);
  return kinds;
}

// The expected layout is worked out from the keys of each case: a minithumbnail wins over an icon,
// an icon over a sticker, and with none of them a single text piece is expected. A case with an
// author and an icon thus gives text, icon, gap, text.
TEST_F(ContentPreviewsTest, EveryContentKindHasItsPreview) {
  for (const char* file : {"contents_media.json", "contents_calls.json", "contents_service.json",
                           "contents_payments.json"}) {
    for (const json& c : testing::tdlibFixture(file)) {
      SCOPED_TRACE(std::string(file) + ": " + testing::caseName(c));
      const json& expected = c["preview"];
      const auto span = preview(
          c["content"], c.contains("quote") ? std::optional(textQuote(c["quote"])) : std::nullopt);
      const bool author = expected["author"];
      // The joined text includes the author's prefix: an expected "Hi" has to read "Ann: Hi" when
      // `author` is true.
      EXPECT_EQ(span.text(), (author ? QString("Ann: ") : QString()) +
                                 QString::fromStdString(expected["text"].get<std::string>()));
      if (author) {
        EXPECT_EQ(span.children.front().style.color, QColor(Qt::red));
      }
      std::vector<Kind> kinds;
      if (author) kinds.push_back(Kind::text);
      if (expected.contains("minithumbnail")) {
        kinds.insert(kinds.end(), {Kind::image, Kind::gap, Kind::text});
      } else if (expected.contains("icon")) {
        kinds.insert(kinds.end(), {Kind::icon, Kind::gap, Kind::text});
        // The author's piece, when present, comes first and moves the icon from index 0 to 1.
        EXPECT_EQ(span.children[author ? 1 : 0].text,
                  QString::fromStdString(expected["icon"].get<std::string>()));
      } else if (expected.contains("sticker")) {
        kinds.push_back(Kind::emoji);
      } else {
        kinds.push_back(Kind::text);
      }
      EXPECT_EQ(kindsOf(span), kinds);
    }
  }
}

TEST_F(ContentPreviewsTest, IconsAndPicturesTakeTheFontSizeAndSitAsLaidOut) {
  const auto span =
      preview({{"@type", "messagePoll"}, {"poll", {{"question", {{"text", "Lunch?"}}}}}});
  // Author, icon, gap and question. The assertion ends the test here on another count, before the
  // indexes below could run past the end.
  ASSERT_EQ(span.children.size(), 4);
  EXPECT_EQ(span.children[1], PreviewPiece::ofIcon("poll", Qt::blue, 20));
  EXPECT_EQ(span.children[2].alignment, PreviewPiece::Alignment::bottom);
  EXPECT_EQ(span.children[2].size, 4);
  // The question keeps the given style unchanged, whereas the author's name is recoloured.
  EXPECT_EQ(span.children[3], PreviewPiece::ofText("Lunch?", style));

  // A font made from a family name has no pixel size (Qt reports -1), so the picture has to take
  // the default of 14 instead.
  style.font = QFont("Sans");
  const auto video = preview(testing::tdlibFixtureCase("contents_media.json", "video")["content"]);
  ASSERT_EQ(video.children[1].kind, Kind::image);
  EXPECT_EQ(video.children[1].image.size(), QSize(14, 14));
}

// The animation's minithumbnail is reused, so the two results differ by message type and not by
// picture. In a 20 x 20 image the corner (0, 0) lies outside the inscribed circle and must be
// transparent, while (10, 10) is its centre and must be opaque.
TEST_F(ContentPreviewsTest, AVideoNoteMinithumbnailIsRound) {
  const json note = {
      {"@type", "messageVideoNote"},
      {"video_note",
       {{"duration", 3},
        {"minithumbnail",
         testing::tdlibFixtureCase("contents_media.json",
                                   "animation")["content"]["animation"]["minithumbnail"]}}}};
  const QImage round = preview(note).children[1].image;
  EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(round.pixel(10, 10)), 255);
  const QImage square =
      preview(testing::tdlibFixtureCase("contents_media.json", "animation")["content"])
          .children[1]
          .image;
  // The middle of the top edge is sampled, not a corner, so this says nothing about how the
  // corners are drawn.
  EXPECT_EQ(qAlpha(square.pixel(10, 0)), 255);
}

// An animated 🔥 whose sticker thumbnail is file `fileId` in `format`.
json animatedFire(const char* format, int fileId) {
  return {{"@type", "messageAnimatedEmoji"},
          {"emoji", "🔥"},
          {"animated_emoji",
           {{"sticker",
             {{"emoji", "🔥"},
              {"full_type", {{"@type", "stickerFullTypeRegular"}}},
              {"thumbnail", {{"format", {{"@type", format}}}, {"file", {{"id", fileId}}}}}}}}}};
}

// The 8 x 8 picture on disk has to come out at the font's 20 x 20, which shows that it is scaled
// up and not just passed through.
TEST_F(ContentPreviewsTest, AnimatedEmojiShowsItsStickerPicture) {
  QTemporaryDir dir;
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::green);
  // Without a written file the preview could not show a picture, so the test stops here if saving
  // fails.
  ASSERT_TRUE(picture.save(dir.filePath("fire.png")));
  files.paths[31] = dir.filePath("fire.png");
  const auto span = preview(animatedFire("thumbnailFormatPng", 31));
  // The picture follows the author directly; the gap that comes after icons and minithumbnails is
  // absent.
  EXPECT_EQ(kindsOf(span), (std::vector{Kind::text, Kind::image}));
  EXPECT_EQ(span.children[1].image.size(), QSize(20, 20));
  EXPECT_EQ(span.children[1].alignment, PreviewPiece::Alignment::bottom);
  // Exactly one download is allowed, for the thumbnail's file id and with priority 3.
  EXPECT_EQ(files.requests, (std::vector<std::pair<std::int64_t, int>>{{31, 3}}));
}

// An animated sticker format nothing here can draw.
TEST_F(ContentPreviewsTest, AnimatedEmojiWithoutADrawablePictureKeepsItsEmoji) {
  QTemporaryDir dir;
  QFile tgs(dir.filePath("fire.tgs"));
  ASSERT_TRUE(tgs.open(QIODevice::WriteOnly));
  tgs.write(QByteArray::fromHex("1f8b0800000000000003"));
  // Closing flushes the bytes to disk before the path is handed out.
  tgs.close();
  // Id 32 is known to the downloader, so the fallback to the emoji is not the result of a refused
  // download.
  files.paths[32] = tgs.fileName();
  const auto span = preview(animatedFire("thumbnailFormatTgs", 32));
  EXPECT_EQ(kindsOf(span), (std::vector{Kind::text, Kind::emoji}));
  EXPECT_EQ(span.children[1].text, "🔥");
}

// Drafts take no author, so their icon is the first piece and the joined text has no prefix.
TEST_F(ContentPreviewsTest, EveryDraftKindHasItsPreview) {
  for (const json& c : testing::tdlibFixture("input_contents.json")) {
    // A forward needs its message fetched from the account, and no answer for that is set up here;
    // the next test covers it.
    if (c["content"]["@type"] == "inputMessageForwarded") continue;
    SCOPED_TRACE(testing::caseName(c));
    const auto span = await(
        InputMessageContentPreview::getPreview(sources(), c["content"], Qt::blue, style), 30s);
    const json& expected = c["preview"];
    EXPECT_EQ(span.text(), QString::fromStdString(expected["text"].get<std::string>()));
    if (expected.contains("icon")) {
      ASSERT_EQ(kindsOf(span), (std::vector{Kind::icon, Kind::gap, Kind::text}));
      // Draft icons measure 14 even though the style's font is 20 pixels, unlike the icons of
      // received messages.
      EXPECT_EQ(span.children[0],
                PreviewPiece::ofIcon(QString::fromStdString(expected["icon"]), Qt::blue, 14));
    } else {
      EXPECT_EQ(kindsOf(span), std::vector{Kind::text});
    }
  }
}

// The forwarded message's own preview is appended to the draft's: a shortcut icon, gap and text,
// then the contact's icon, gap and text.
TEST_F(ContentPreviewsTest, AForwardedDraftPreviewsTheMessageItForwards) {
  account.answer(
      "getMessage",
      {{"@type", "message"},
       {"id", 9},
       {"chat_id", 5},
       {"content",
        {{"@type", "messageContact"}, {"contact", {{"first_name", "Bo"}, {"last_name", ""}}}}}});
  const json draft = {{"@type", "inputMessageForwarded"}, {"from_chat_id", 5}, {"message_id", 9}};
  const auto span =
      await(InputMessageContentPreview::getPreview(sources(), draft, Qt::blue, style), 30s);
  EXPECT_EQ(kindsOf(span),
            (std::vector{Kind::icon, Kind::gap, Kind::text, Kind::icon, Kind::gap, Kind::text}));
  EXPECT_EQ(span.children[0].text, "shortcut");
  EXPECT_EQ(span.children[3].text, "person");
  // The empty last name must not leave a space after "Bo", and the icons' names are not part of
  // the joined text.
  EXPECT_EQ(span.text(), "Bo");
  // The last request has to carry the ids from the draft, chat 5 and message 9, and not those of
  // some default.
  EXPECT_EQ(account.sent().back()["chat_id"], 5);
  EXPECT_EQ(account.sent().back()["message_id"], 9);
}

}  // namespace
}  // namespace lumra::telegram
