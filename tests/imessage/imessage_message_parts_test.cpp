/*
 * Checks how the chat view turns message models into what is shown: folded tapbacks, quotes,
 * attachment entries, reaction icons and whole message rows. Small builders make the models, with
 * handle "0" standing for the user and any other handle for someone else. The first tests call
 * functions or build single widgets directly. The row tests join a widget to a reactions notifier,
 * whose changes it follows, and to a fake repository that records the toggles it is asked for.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "conversation/conversation_fixture.h"
#include "conversation/messages/reactions/reaction_badge.h"
#include "core/ui/toast.h"
#include "imessage/chat_view/imessage_message_attachments_list.h"
#include "imessage/chat_view/imessage_message_widget.h"
#include "imessage/chat_view/imessage_replied_message.h"
#include "imessage/chat_view/reaction_icon.h"
#include "support/test_support.h"
#include "chat_view_fixture.h"

namespace lumra::imessage {
namespace {

using Kind = MessageReactionType::Kind;

MessageReactionType type(Kind kind, ReactionAction action = ReactionAction::add) {
  return MessageReactionType{.kind = kind, .action = action};
}

// Each reaction belongs to message "M1", the key under which the widget fixture looks up its row's
// reactions.
MessageReactionModel reaction(const QString& handle, Kind kind, bool temporary = false,
                              ReactionAction action = ReactionAction::add) {
  return MessageReactionModel{.reactedMessageGuid = "M1",
                              .reactedHandleId = handle,
                              .reactionType = type(kind, action),
                              .isTemporary = temporary};
}

// The transfer name is the same neutral "file.bin" throughout, so what an attachment is taken for
// has to come from its MIME type, type identifier, path or sticker flag. No path stands for a file
// that is not on this Mac.
AttachmentModel attachment(std::optional<QString> path, std::optional<QString> mime,
                           std::optional<QString> uti = {}, bool sticker = false) {
  return AttachmentModel{.filePath = std::move(path),
                         .transferName = "file.bin",
                         .uti = std::move(uti),
                         .mimeType = std::move(mime),
                         .totalBytes = 2048,
                         .isSticker = sticker};
}

// Leaves `isFromMe` as the model has it by default; the test of handle zero relies on the sender
// being worked out from the handle alone.
MessageModel message(const QString& guid, std::int64_t handleId, std::optional<QString> text,
                     std::optional<std::vector<AttachmentModel>> attachments = {}) {
  MessageModel m;
  m.guid = guid;
  m.handleId = handleId;
  m.text = std::move(text);
  m.attachments = std::move(attachments);
  return m;
}

// Keeps handle, kind and order, and drops the temporary flag and the action. A recorded tapback
// and its temporary twin therefore look alike here, and the expected lists tell them apart by
// position.
std::vector<std::pair<QString, Kind>> shape(const std::vector<MessageReactionModel>& shown) {
  std::vector<std::pair<QString, Kind>> out;
  for (const auto& r : shown) out.emplace_back(r.reactedHandleId, r.reactionType.kind);
  return out;
}

TEST(IMessageTapbacksTest, ShownReactionsFoldTheUsersRecordedTapbackIntoItsTemporaryOne) {
  struct Case {
    const char* name;
    std::vector<MessageReactionModel> all;
    std::vector<std::pair<QString, Kind>> shown;
  };
  // In the first case the user's recorded Love is dropped and the temporary one stays in its own
  // place, so "0", "a", "0" becomes "a", "0". Folding needs the same kind: a Like beside a
  // temporary Love leaves both. A removal is never shown itself; a temporary one also hides the
  // tapback it takes away.
  const std::vector<Case> cases{
      {"temporary Love beside the read Love shows once",
       {reaction("0", Kind::love), reaction("a", Kind::love), reaction("0", Kind::love, true)},
       {{"a", Kind::love}, {"0", Kind::love}}},
      {"the user's Like stays beside a temporary Love",
       {reaction("0", Kind::like), reaction("0", Kind::love, true)},
       {{"0", Kind::like}, {"0", Kind::love}}},
      {"a temporary removal hides the user's tapback and itself",
       {reaction("0", Kind::laugh), reaction("0", Kind::laugh, true, ReactionAction::remove)},
       {}},
      {"recorded removals never show", {reaction("a", Kind::question, false, ReactionAction::remove)},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape(shownReactions(c.all)), c.shown);
  }
}

TEST(IMessageTapbacksTest, MenuChoiceRemovesTheUsersOwnKindAndAddsAnyOther) {
  // The Like belongs to someone else and the Love to the user. Only the user's own kind turns into
  // a removal, so choosing Like adds a second one beside the other person's.
  const std::vector<MessageReactionModel> shown{reaction("a", Kind::like),
                                                reaction("0", Kind::love)};
  EXPECT_EQ(menuChoice(shown, type(Kind::love)), type(Kind::love, ReactionAction::remove));
  EXPECT_EQ(menuChoice(shown, type(Kind::like)), type(Kind::like, ReactionAction::add));
  EXPECT_EQ(menuChoice({}, type(Kind::love)), type(Kind::love, ReactionAction::add));
}

TEST(IMessageRepliedMessageTest, QuotesAnAttachmentWithoutTextByItsKind) {
  testing::TempDir dir;
  const QString photo = dir.file("photo.png");
  // Only the photo is written to disk, because its preview needs pixels. The voice message and the
  // document are told by their types, so their files need not exist.
  QImage(60, 40, QImage::Format_RGB32).save(photo);
  struct Case {
    const char* name;
    AttachmentModel file;
    QString text;
    QuotedMessage::Preview preview;
  };
  const std::vector<Case> cases{
      {"photo", attachment(photo, "image/png"), "Image", QuotedMessage::Preview::image},
      {"voice", attachment(dir.file("v.caf"), {}, "com.apple.coreaudio-format"), "Audio",
       QuotedMessage::Preview::none},
      {"file", attachment(dir.file("a.pdf"), "application/pdf"), "File",
       QuotedMessage::Preview::file},
      {"not on this Mac", attachment({}, "image/png"), "", QuotedMessage::Preview::none},
  };
  testing::ConversationFixture conversation;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IMessageRepliedMessage quote(conversation.services().messageRows,
                                 message("Q", 3, {}, std::vector{c.file}),
                                 IMessageObjectId("chat"));
    EXPECT_EQ(quote.quoted().text, c.text);
    EXPECT_EQ(quote.quoted().preview, c.preview);
    if (c.preview == QuotedMessage::Preview::image) {
      ASSERT_NE(quote.preview(), nullptr);
      // The source is 60 by 40, yet the preview is square: its size is fixed and does not follow
      // the picture's proportions.
      EXPECT_EQ(quote.preview()->size(), QSize(30, 30));
    } else if (c.preview == QuotedMessage::Preview::none) {
      EXPECT_EQ(quote.preview(), nullptr);
    }
  }
}

TEST(IMessageMessageAttachmentsTest, EachAttachmentShowsByWhatItIs) {
  struct Case {
    const char* name;
    AttachmentModel file;
    std::function<bool(QWidget*)> is;
  };
  const auto note = [](const QString& text) {
    return [text](QWidget* w) {
      auto* label = qobject_cast<QLabel*>(w);
      return label && label->text() == text;
    };
  };
  // The argument is a typed null pointer that serves only to name a widget class:
  // `decltype(sample)` becomes the target of the cast and the pointer is never followed. The
  // returned check is false for a widget of another class.
  const auto kind = [](auto* sample) {
    return [](QWidget* w) { return dynamic_cast<decltype(sample)>(w) != nullptr; };
  };
  // A missing path decides first, so a PNG that is not downloaded gives a note and not a picture.
  // A sticker shows as a picture when it is a PNG and as a note in the other format tried here.
  // The paths need not exist, as only the class of the entry is checked.
  const std::vector<Case> cases{
      {"not downloaded", attachment({}, "image/png"),
       note(IMessageMessageAttachmentsList::kNotDownloaded)},
      {"picture", attachment("/tmp/p.jpg", "image/jpeg"),
       kind((conversation::FileImageAttachment*)nullptr)},
      {"PNG sticker", attachment("/tmp/s.png", "image/png", {}, true),
       kind((conversation::FileImageAttachment*)nullptr)},
      {"other sticker", attachment("/tmp/s.heics", {}, "public.heics", true),
       note(IMessageMessageAttachmentsList::kStickersNotSupported)},
      {"audio", attachment("/tmp/a.m4a", {}, "com.apple.m4a-audio"),
       kind((conversation::AudioAttachment*)nullptr)},
      {"file", attachment("/tmp/a.pdf", "application/pdf"),
       kind((conversation::FileAttachment*)nullptr)},
  };
  platform::RecordingUrlOpener opener;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry is made without a parent widget, so the test has to own and delete it.
    std::unique_ptr<QWidget> entry(IMessageMessageAttachmentsList::entryOf(opener, c.file));
    EXPECT_TRUE(c.is(entry.get()));
  }
}

TEST(IMessageMessageAttachmentsTest, PathsFromTheHomeFolderResolve) {
  testing::TempDir home;
  const QByteArray oldHome = qgetenv("HOME");
  // HOME is changed before the entry is made, since "~" is resolved against it. The picture exists
  // only in the temporary folder, so it can be shown only if the path was expanded.
  qputenv("HOME", home.path().toUtf8());
  QImage(20, 20, QImage::Format_RGB32).save(home.file("pic.png"));
  platform::RecordingUrlOpener opener;
  std::unique_ptr<QWidget> entry(IMessageMessageAttachmentsList::entryOf(
      opener, attachment("~/pic.png", "image/png")));
  auto* picture = dynamic_cast<conversation::PictureView*>(entry.get());
  ASSERT_NE(picture, nullptr);
  // The picture loads in the background. A failed load would leave the loading state too, which is
  // why the state is compared with `shown` afterwards.
  testing::waitUntil([&] { return picture->state() != conversation::PictureView::State::loading; });
  EXPECT_EQ(picture->state(), conversation::PictureView::State::shown);
  qputenv("HOME", oldHome);
}

TEST(ReactionIconTest, DrawsEachKindAsItsPictureOrText) {
  for (const auto kind : {Kind::love, Kind::laugh, Kind::emphasize, Kind::question}) {
    ReactionIcon icon(type(kind), 18);
    EXPECT_FALSE(icon.picture().isNull()) << int(kind);
    // An icon of size 18 draws a 14 by 14 picture. The size is taken in device-independent units,
    // so the check holds on screens of any pixel ratio.
    EXPECT_EQ(icon.picture().deviceIndependentSize(), QSizeF(14, 14));
  }
  EXPECT_EQ(ReactionIcon(type(Kind::like), 18).text(), "👍");
  EXPECT_EQ(ReactionIcon(type(Kind::dislike), 18).text(), "👎");
  // A custom emoji has no fixed sign of its own; the text comes from the reaction's `emoji` field.
  auto emoji = type(Kind::customEmoji);
  emoji.emoji = "🎉";
  EXPECT_EQ(ReactionIcon(emoji, 36).text(), "🎉");
  // The heart is tinted pink, the others pale.
  const QImage heart = ReactionIcon(type(Kind::love), 18).picture().toImage();
  // One matching pixel is enough. Partly transparent pixels at the smoothed edges are passed over,
  // because their colour may be rounded and need not equal the tint exactly.
  bool pink = false;
  for (int y = 0; y < heart.height(); ++y)
    for (int x = 0; x < heart.width(); ++x)
      if (heart.pixelColor(x, y).alpha() == 255)
        pink = pink || heart.pixelColor(x, y).rgb() == ReactionIcon::kLoveTint.rgb();
  EXPECT_TRUE(pink);
}

// Builds message rows over shared fakes. The row follows the reactions kept in `reactions`, sends
// its toggles to `dialogs`, and adds to `changes` whenever it asks to be rebuilt.
class IMessageMessageWidgetTest : public ::testing::Test {
 protected:
  // The id kind has to be registered before the tests below turn iMessage ids into unified ones.
  IMessageMessageWidgetTest() { core::UnifiedObjectIdMapper::registerKind<IMessageObjectId>(); }

  std::unique_ptr<IMessageMessageWidget> row(MessageModel message, bool group = true) {
    // The row is always joined to the reactions of "M1", whatever guid the message has, so tests
    // should give their message that guid. The window is the row's parent, but the caller's
    // pointer normally deletes the row first, which removes it from the window.
    MessageChatItem item{.message = std::make_shared<const MessageModel>(std::move(message)),
                         .dialogId = IMessageObjectId("iMessage;+;chat1")};
    auto widget = std::make_unique<IMessageMessageWidget>(
        conversation.services().messageRows, popovers, dialogs,
        IMessageMessageWidget::Config{.item = item,
                                      .reactions = reactions["M1"],
                                      .isGroup = group,
                                      .onReply = {},
                                      .onReactionsChanged = [this] { ++changes; }},
        &window);
    return widget;
  }
  // `reactionOptions()` gives a callable that builds the menu when it is called, hence the two
  // pairs of parentheses. The options reflect the tapbacks at that moment.
  std::vector<conversation::ReactionOption> menu(IMessageMessageWidget& widget) {
    return testing::await(widget.reactionOptions()());
  }

  testing::ConversationFixture conversation;
  conversation::MessagePopoverController popovers;
  FakeIMessageDialogs dialogs;
  ChatReactions::Notifier reactions;
  QWidget window;
  int changes = 0;
};

TEST_F(IMessageMessageWidgetTest, AMessageWithoutIsFromMeAndHandleZeroIsOwnButQuotedAsHandleZero) {
  auto widget = row(message("M1", 0, "hi"));
  EXPECT_TRUE(std::holds_alternative<core::MessageMyProfileSender>(widget->sender()));
  // The same message is read in two ways: the row takes handle zero as the user, while a quote
  // keeps it as a participant with id "0".
  const auto quoted = QuotedMessage::of(message("M1", 0, "hi"), IMessageObjectId("chat1"));
  const auto* sender = std::get_if<core::MessageParticipantSender>(&quoted.sender);
  ASSERT_NE(sender, nullptr);
  EXPECT_EQ(sender->messengerParticipantId, IMessageObjectId("0"));
  // An incoming message names its handle.
  const auto other = row(message("M1", 7, "yo"));
  const auto* incoming = std::get_if<core::MessageParticipantSender>(&other->sender());
  ASSERT_NE(incoming, nullptr);
  EXPECT_EQ(incoming->messengerParticipantId, IMessageObjectId("7"));
}

TEST_F(IMessageMessageWidgetTest, MenuAndBadgesAskTheRepositoryForTheRightToggle) {
  conversation.addPerson(5, "Ann");
  // Ties handle "a" to the person added above, so the Like has someone behind it who is not the
  // user.
  conversation.participants.accounts[IMessageObjectId("a")] = 5;
  reactions.addById("M1", {reaction("0", Kind::love), reaction("a", Kind::like)});
  auto widget = row(message("M1", 2, "hi"));
  const auto options = menu(*widget);
  ASSERT_EQ(options.size(), 6u);
  EXPECT_TRUE(options[0].selected);  // Love, the user's
  EXPECT_FALSE(options[1].selected);
  options[0].select();  // Love again: remove
  options[1].select();  // Like: add
  // Selecting an option only starts the request, so the test waits for the fake to record both
  // toggles. Love was the user's and is removed; Like was placed by "a" and is added.
  testing::waitUntil([&] { return dialogs.toggles.size() == 2; });
  EXPECT_EQ(dialogs.toggles[0].type, type(Kind::love, ReactionAction::remove));
  EXPECT_EQ(dialogs.toggles[1].type, type(Kind::like, ReactionAction::add));

  // A badge asks for a removal of its kind, whoever placed it.
  const auto badges = widget->findChildren<conversation::ReactionBadge*>();
  ASSERT_EQ(badges.size(), 2);
  // Badges stand in the order of the reactions, so the second is the Like placed by "a". Pressing
  // it asks for a removal, where the same kind chosen in the menu asked for an addition.
  badges[1]->press();
  testing::waitUntil([&] { return dialogs.toggles.size() == 3; });
  EXPECT_EQ(dialogs.toggles[2].type, type(Kind::like, ReactionAction::remove));
  EXPECT_EQ(dialogs.toggles[2].messageGuid, "M1");
}

TEST_F(IMessageMessageWidgetTest, AFollowedChangeOfTapbacksAsksForANewRow) {
  auto widget = row(message("M1", 2, "hi"));
  EXPECT_TRUE(widget->reactions().empty());
  reactions.addById("M1", {reaction("0", Kind::love, true)});
  // The row does not redraw itself: it reports once that what it shows has changed and leaves the
  // new row to its owner.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(widget->reactions().size(), 1u);
  // The same tapback recorded while the temporary one stands changes nothing shown.
  reactions.addById("M1", {reaction("0", Kind::love), reaction("0", Kind::love, true)});
  EXPECT_EQ(changes, 1);
}

TEST_F(IMessageMessageWidgetTest, AFailedTapbackOffersARetry) {
  dialogs.failToggles = true;
  auto widget = row(message("M1", 2, "hi"));
  window.show();
  // The await returns normally although the toggle fails: the row handles the error itself and
  // turns it into a toast.
  testing::await(widget->onReactionPressed(type(Kind::laugh)));
  auto* toast = window.findChild<core::ui::Toast*>();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->duration(), core::ui::kFailureToastDuration);
  EXPECT_TRUE(toast->findChild<QLabel*>()->text() == IMessageMessageWidget::kReactionFailed);
  auto* retry = toast->findChild<QAbstractButton*>();
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), IMessageMessageWidget::kRetry);
  retry->click();
  // The fake records failed attempts too, so the first entry is the original press and the second
  // is the retry, which must ask for the same tapback.
  testing::waitUntil([&] { return dialogs.toggles.size() == 2; });
  EXPECT_EQ(dialogs.toggles[1].type, type(Kind::laugh));
}

}  // namespace
}  // namespace lumra::imessage
