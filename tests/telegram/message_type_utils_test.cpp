/*
 * Checks how local files become TDLib input message contents, how captions are replaced, and how
 * pasted images are saved. Test files are created in a temporary directory, some real media and
 * some plain bytes under a media extension, and passed through MessageTypeUtils. The resulting
 * JSON is compared field by field. The pattern throughout is that a file which can't be decoded as
 * its extension promises is still sent, as a document.
 */
#include "telegram/engine/media/message_type_utils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QSet>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <stdexcept>

#include "support/media_clips.h"
#include "support/test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using namespace std::chrono_literals;

QByteArray pngBytes(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class MessageTypeUtilsTest : public ::testing::Test {
 protected:
  // The file is flushed and closed when the QFile goes out of scope, so the path can be read right
  // after the call. Missing parent folders are not created.
  QString make(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  json content(const QString& path) {
    return await(MessageTypeUtils(dir.filePath("tg_temp")).fileToInputMessageContent(path), 30s);
  }
  QTemporaryDir dir;
};

TEST_F(MessageTypeUtilsTest, FilesBecomeTheContentTheirDecodedKindGives) {
  QImage jpeg(30, 20, QImage::Format_RGB32);
  jpeg.fill(Qt::green);
  ASSERT_TRUE(jpeg.save(dir.filePath("photo.JPG"), "JPEG"));
  // 109 frames at 10 per second last 10.9 s. The expected duration is 10, so fractions are cut off
  // and not rounded.
  testing::writeAviClip(dir.filePath("clip.avi"), {16, 16}, 109, 10);
  // The half-second clip comes out with duration 0 for the same reason.
  testing::writeWavClip(dir.filePath("song.wav"), "Night Train", "The Porters");
  testing::writeWavClip(dir.filePath("plain.wav"));
  // A valid PNG without an extension: the content alone does not make it a photo.
  make("archive", pngBytes({4, 4}));
  make("notes.pdf", "%PDF-1.4");
  // From here on the extension promises media and the bytes don't deliver it, so the extension
  // alone is not enough either.
  make("clip.mov", "not a movie at all");
  make("broken.jpg", "not a picture");
  make("song.mp3", "not a song");

  struct Case {
    const char* file;
    json expected;  // the fields that must match
  };
  const Case cases[] = {
      {"photo.JPG", {{"@type", "inputMessagePhoto"}, {"width", 30}, {"height", 20}}},
      {"clip.avi",
       {{"@type", "inputMessageVideo"}, {"duration", 10}, {"width", 16}, {"height", 16},
        {"start_timestamp", 0}, {"supports_streaming", false}}},
      {"song.wav",
       {{"@type", "inputMessageAudio"}, {"duration", 0}, {"title", "Night Train"},
        {"performer", "The Porters"}}},
      {"plain.wav", {{"@type", "inputMessageAudio"}, {"title", ""}, {"performer", ""}}},
      {"archive", {{"@type", "inputMessageDocument"}, {"disable_content_type_detection", false}}},
      {"notes.pdf", {{"@type", "inputMessageDocument"}}},
      {"clip.mov", {{"@type", "inputMessageDocument"}}},
      {"broken.jpg", {{"@type", "inputMessageDocument"}}},
      {"song.mp3", {{"@type", "inputMessageDocument"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(c.file);
    const json got = content(path);
    // A field absent from the result reads as null, so it fails against the expected value instead
    // of throwing.
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(got.value(key, json()), value) << key;
    // The file sits under a key that depends on the content type, and documents take the remaining
    // case.
    const char* fileField = got["@type"] == "inputMessagePhoto"   ? "photo"
                            : got["@type"] == "inputMessageVideo" ? "video"
                            : got["@type"] == "inputMessageAudio" ? "audio"
                                                                  : "document";
    EXPECT_EQ(got[fileField], (json{{"@type", "inputFileLocal"}, {"path", path.toStdString()}}));
    EXPECT_FALSE(got.contains("caption"));
  }
}

// H.264 and AAC, as phones and cameras record them.
TEST_F(MessageTypeUtilsTest, TypicalEncodedClipsAreVideosAndAudio) {
  // 25 frames at 10 per second make 2.5 s, which is reported as duration 2.
  const QStringList h264{"videotestsrc",
                         "num-buffers=25",
                         "!",
                         "video/x-raw,width=32,height=24,framerate=10/1",
                         "!",
                         "x264enc",
                         "!"};
  testing::encodeClip(dir.filePath("clip.mp4"), h264 + QStringList{"mp4mux"});
  testing::encodeClip(dir.filePath("clip.mov"), h264 + QStringList{"qtmux"});
  // An MP4 container holding sound alone has to be recognised as audio, not as a video without a
  // picture.
  testing::encodeClip(dir.filePath("voice.m4a"),
                      {"audiotestsrc", "num-buffers=20", "!", "audioconvert", "!", "avenc_aac", "!",
                       "aacparse", "!", "mp4mux"});
  struct Case {
    const char* file;
    json expected;
  };
  const json video = {
      {"@type", "inputMessageVideo"}, {"duration", 2}, {"width", 32}, {"height", 24}};
  const Case cases[] = {
      {"clip.mp4", video},
      {"clip.mov", video},
      {"voice.m4a", {{"@type", "inputMessageAudio"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const json got = content(dir.filePath(c.file));
    for (const auto& [key, value] : c.expected.items())
      EXPECT_EQ(got.value(key, json()), value) << key;
  }
}

TEST_F(MessageTypeUtilsTest, CaptionIsReplacedOnMediaOnly) {
  // An image that can't be read still gives a photo content, with width 0, which is enough for the
  // caption checks.
  const json photo = await(MessageTypeUtils::toMessagePhoto(dir.filePath("missing.png")));
  EXPECT_EQ(photo["width"], 0);

  const json captioned = MessageTypeUtils::changeCaption(photo, QString("x"));
  EXPECT_EQ(captioned["caption"],
            (json{{"@type", "formattedText"}, {"text", "x"}, {"entities", json::array()}}));
  // With the caption taken out again the content must equal the original, so nothing else was
  // touched.
  json rest = captioned;
  rest.erase("caption");
  EXPECT_EQ(rest, photo);
  // No caption means that the field is removed, not set to an empty text.
  EXPECT_EQ(MessageTypeUtils::changeCaption(captioned, std::nullopt), photo);

  const json text = {{"@type", "inputMessageText"}};
  try {
    MessageTypeUtils::changeCaption(text, QString("x"));
    ADD_FAILURE() << "a text content took a caption";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Invalid content type");
  }
}

TEST_F(MessageTypeUtilsTest, PastedImagesEachGetTheirOwnFileInTheTemporaryFolder) {
  // Neither folder exists yet, so the first saveFile() has to create both. The make() calls
  // further down rely on that.
  const QString folder = dir.filePath("support/tg_temp");
  const MessageTypeUtils utils(folder);
  const QByteArray first = pngBytes({7, 5}), second = pngBytes({3, 2});
  const QString a = await(utils.saveFile(first));
  EXPECT_TRUE(a.startsWith(folder + "/") && a.endsWith(".png"));
  // Files of the coming milliseconds already exist, as after pastes just before.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QStringList taken;
  // Occupies the names of the next 2000 milliseconds, so a name taken from the clock collides and
  // saveFile() has to find a free one.
  for (qint64 ms = now; ms < now + 2000; ++ms) {
    const QString name = QString("support/tg_temp/%1.png").arg(ms);
    // The first image may itself carry one of these names, and writing over it would spoil the
    // comparison below.
    if (dir.filePath(name) != a) taken << make(name, "taken");
  }
  const QString b = await(utils.saveFile(second));
  // Saves the same bytes again: identical images still get separate files.
  const QString c = await(utils.saveFile(second));
  EXPECT_EQ(QSet<QString>({a, b, c}).size(), 3);
  for (const auto& [path, bytes] : {std::pair{a, first}, std::pair{b, second}, std::pair{c, second}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
  }
  // None of the occupied files may have been overwritten in the search for a free name.
  for (const auto& path : taken) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(file.readAll(), "taken") << path.toStdString();
  }
  const json photo = await(utils.imageToInputMessageContent(pngBytes({9, 4})));
  EXPECT_EQ(photo["@type"], "inputMessagePhoto");
  EXPECT_EQ(photo["width"], 9);
  EXPECT_EQ(photo["height"], 4);

  // A regular file stands where the parent folder should be, so the folder can't be created and
  // the failure must surface as an exception.
  make("blocker", "a file where the folder should go");
  EXPECT_THROW(await(MessageTypeUtils(dir.filePath("blocker/tg_temp")).imageToInputMessageContent(first)),
               std::runtime_error);
}

}  // namespace
}  // namespace lumra::telegram
