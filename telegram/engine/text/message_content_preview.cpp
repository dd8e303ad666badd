/*
 * Builds the rich one-line preview of a message. getPreview answers the kinds that must wait for a
 * file or a user's name by itself and gives the others to planned, which looks the content's type
 * up in a table of planner functions. A planner only decides: it returns a Plan with the form,
 * text, icon and minithumbnail, and laidOut turns that into pieces, adding the author where the
 * form shows one. A type missing from the table still gets its one-line text in the plain form.
 */
#include "telegram/engine/text/message_content_preview.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "telegram/engine/l10n/s.h"
#include "telegram/engine/media/thumbnails.h"
#include "telegram/engine/providers/entity_providers.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

using nlohmann::json;

namespace {

constexpr qreal kIconGap = 4;

// How a kind's preview is laid out.
enum class Form { plain, authorAndText, icon, iconWithAuthor };

// What a planner decided, free of colours, font and author, which laidOut adds. Planners fill it
// by position, so the order of the fields matters: text and icon are both QString, and swapping
// them would still compile.
struct Plan {
  Form form = Form::plain;
  QString text;
  // Read only for the two icon forms, and drawn only when minithumbnail is not an object.
  QString icon;
  // The minithumbnail shown in place of the icon, when the content has one.
  json minithumbnail;
  // Goes with the minithumbnail only; an icon ignores it.
  qreal radius = 3;
};

// What a planner reads. It holds references, valid only during the planner's call, so a planner
// must copy whatever it puts into the Plan.
struct Input {
  const json& content;
  const std::optional<json>& quote;
  const S& s;
};

using Planner = std::function<Plan(const Input&)>;

// Turns the "unknown kind" answer into an empty string, so a planner has some text in every case.
QString oneLine(const Input& in) {
  return StringMessageContent::plainTextSync(in.content).value_or(QString());
}

// A caption's text (the quote's in a reply) when there is one, else the kind's label.
QString captionOr(const Input& in, const QString& label) {
  // The message's own caption decides, even in a reply: a photo captioned "Sea at dawn" with the
  // quote "dawn" gives "dawn", while a photo without a caption gives the label whether or not
  // there is a quote.
  const QString caption = td::textAt(in.content, {"caption", "text"});
  if (caption.isEmpty()) return label;
  return in.quote ? td::textAt(*in.quote, {"text", "text"}) : caption;
}

// Makes a planner that uses the one-line text unchanged. Form and icon are captured by value
// because the planner stays in the static table long after this call.
Planner shows(Form form, QString icon = {}) {
  return [form, icon](const Input& in) { return Plan{form, oneLine(in), icon}; };
}

// An icon with author whose minithumbnail sits at `path` and text follows the caption rule.
Planner captionedMedia(QString icon, std::initializer_list<const char*> path,
                       std::function<QString(const Input&)> label, qreal radius = 3) {
  // The array behind an initializer_list dies with the calling expression, while the planner lives
  // on in the table, so the steps are copied. Only the pointers are copied, which is enough for
  // string literals.
  const std::vector<const char*> steps(path);
  return [=](const Input& in) {
    static const json kNone;
    // An empty path, as for documents and voice notes, means no picture: the null json is not an
    // object, so laidOut draws the icon. Otherwise the walk starts at the content and goes one key
    // deeper per step, for example to "animation" and then to its "minithumbnail".
    const json* mini = steps.empty() ? &kNone : &in.content;
    for (const char* step : steps) mini = &td::objectAt(*mini, {step});
    return Plan{Form::iconWithAuthor, captionOr(in, label(in)), icon, *mini, radius};
  };
}

// Wraps a label getter as a planner's text source. The getter runs at each preview, not when the
// table is built, so the label comes from the texts current at that moment.
std::function<QString(const Input&)> label(QString (S::*text)() const) {
  return [text](const Input& in) { return (in.s.*text)(); };
}

// Like shows, but with its own text instead of the one-line text, for kinds whose icon already
// says what the one-line prefix would.
Planner withText(Form form, QString icon, std::function<QString(const Input&)> text) {
  return [=](const Input& in) { return Plan{form, text(in), icon}; };
}

// Built once, on the first call, and shared afterwards, so its functions must not depend on a
// particular message. Animated emoji and added or removed members have no entry because getPreview
// answers them before the table is asked. A new kind needs an entry only if the plain form without
// an author does not suit it.
const std::unordered_map<std::string, Planner>& planners() {
  static const std::unordered_map<std::string, Planner> table{
      {"messageText",
       [](const Input& in) {
         // A quote replaces the text outright here, without the check of the message's own text
         // that captionOr makes for captions.
         const QString text = in.quote ? td::textAt(*in.quote, {"text", "text"})
                                       : td::textAt(in.content, {"text", "text"});
         return Plan{Form::authorAndText, text};
       }},
      {"messageAnimation", captionedMedia("gif", {"animation", "minithumbnail"}, label(&S::gif))},
      {"messageAudio",
       captionedMedia("audio_file", {"audio", "album_cover_minithumbnail"}, [](const Input& in) {
         // Stands in when there is no caption. It is the bare title, without the prefix that the
         // one-line text puts before it.
         return AudioName::displayTitle(td::objectAt(in.content, {"audio"}));
       })},
      {"messageDocument", captionedMedia("file_present", {}, label(&S::document))},
      {"messagePaidMedia", shows(Form::iconWithAuthor, "paid")},
      {"messagePhoto", captionedMedia("photo", {"photo", "minithumbnail"}, label(&S::photo))},
      {"messageSticker", shows(Form::authorAndText)},
      {"messageVideo", captionedMedia("play_arrow", {"video", "minithumbnail"}, label(&S::video))},
      {"messageVideoNote",
       [](const Input& in) {
         // There is no caption rule here: the text is the one-line one, which carries the
         // duration. The radius of 99 replaces the default 3 for the minithumbnail.
         return Plan{Form::iconWithAuthor, oneLine(in), "play_arrow",
                     td::objectAt(in.content, {"video_note", "minithumbnail"}), 99};
       }},
      {"messageVoiceNote", captionedMedia("mic", {}, oneLine)},
      {"messageExpiredPhoto", shows(Form::iconWithAuthor, "delete")},
      {"messageExpiredVideo", shows(Form::iconWithAuthor, "delete")},
      {"messageExpiredVideoNote", shows(Form::iconWithAuthor, "delete")},
      {"messageExpiredVoiceNote", shows(Form::iconWithAuthor, "delete")},
      {"messageLocation", shows(Form::icon, "place")},
      {"messageVenue", shows(Form::iconWithAuthor, "place")},
      {"messageContact", withText(Form::iconWithAuthor, "person", [](const Input& in) {
         // The name alone, since the one-line text would add a prefix to it.
         return DisplayUserName::displayName(td::objectAt(in.content, {"contact"}));
       })},
      {"messageDice", shows(Form::authorAndText)},
      {"messageGame", withText(Form::iconWithAuthor, "games", [](const Input& in) {
         return td::textAt(in.content, {"game", "short_name"});
       })},
      {"messagePoll", withText(Form::iconWithAuthor, "poll", [](const Input& in) {
         return td::textAt(in.content, {"poll", "question", "text"});
       })},
      {"messageStory", shows(Form::authorAndText)},
      {"messageInvoice", shows(Form::icon, "attach_money")},
      {"messageCall",
       [](const Input& in) {
         // Formatted as in the one-line text, so 65 seconds read "01:05". Only the wording around
         // it depends on is_video, and a missing flag counts as a voice call.
         const QString duration =
             StringDuration::durationFromSeconds(td::int64Field(in.content, "duration"));
         return Plan{Form::plain, in.content.value("is_video", false)
                                      ? in.s.videoCallWithTime(duration)
                                      : in.s.callWithTime(duration)};
       }},
      // Unlike the one-line text, minutes and seconds without padding.
      {"messageVideoChatEnded",
       [](const Input& in) {
         // Hours are not split off either: 3725 seconds give "62:5", where the one-line text has
         // "01:02:05".
         const qint64 seconds = td::int64Field(in.content, "duration");
         return Plan{Form::plain, in.s.videoChatWithTime(QString::number(seconds / 60) + ':' +
                                                          QString::number(seconds % 60))};
       }},
      {"messageInviteVideoChatParticipants", shows(Form::authorAndText)},
      {"messageBasicGroupChatCreate", shows(Form::iconWithAuthor, "group")},
      {"messageSupergroupChatCreate", shows(Form::iconWithAuthor, "group")},
      {"messageChatChangeTitle", shows(Form::icon, "edit")},
      {"messageChatChangePhoto",
       [](const Input& in) {
         // The new photo's minithumbnail, when there is one, takes the place of the "edit" icon.
         return Plan{Form::icon, oneLine(in), "edit",
                     td::objectAt(in.content, {"photo", "minithumbnail"})};
       }},
      {"messageChatDeletePhoto", shows(Form::icon, "delete")},
      {"messageChatSetBackground", shows(Form::icon, "style")},
      {"messageChatSetMessageAutoDeleteTime", shows(Form::icon, "alarm")},
      {"messageForumTopicCreated", shows(Form::icon, "new_label")},
      {"messageForumTopicEdited", shows(Form::icon, "label")},
      {"messageForumTopicIsClosedToggled",
       [](const Input& in) {
         // The one-line text reads the same flag with the same default, so icon and wording agree;
         // change both together.
         return Plan{Form::icon, oneLine(in),
                     in.content.value("is_closed", false) ? "label_off" : "label"};
       }},
      {"messageForumTopicIsHiddenToggled",
       [](const Input& in) {
         return Plan{Form::icon, oneLine(in),
                     in.content.value("is_hidden", false) ? "visibility_off" : "visibility"};
       }},
      {"messageSuggestProfilePhoto",
       [](const Input& in) {
         return Plan{Form::icon, oneLine(in), "photo",
                     td::objectAt(in.content, {"photo", "minithumbnail"})};
       }},
      {"messageCustomServiceAction", shows(Form::icon, "settings")},
      {"messageGameScore", shows(Form::authorAndText)},
      {"messagePaymentSuccessfulBot", shows(Form::iconWithAuthor, "error")},
      {"messageGiftedPremium", shows(Form::iconWithAuthor, "star")},
      {"messagePremiumGiftCode", shows(Form::iconWithAuthor, "star")},
      {"messageGiveawayCreated", shows(Form::iconWithAuthor, "star")},
      {"messageGiveaway", shows(Form::iconWithAuthor, "star")},
      {"messageGiveawayCompleted", shows(Form::iconWithAuthor, "star")},
      {"messageGiveawayWinners", shows(Form::iconWithAuthor, "star")},
      {"messageGiftedStars", shows(Form::iconWithAuthor, "star")},
      {"messageGiveawayPrizeStars", shows(Form::iconWithAuthor, "star")},
      {"messageWebAppDataSent", shows(Form::iconWithAuthor, "error")},
      {"messageWebAppDataReceived", shows(Form::iconWithAuthor, "error")},
      {"messagePassportDataReceived", shows(Form::iconWithAuthor, "error")},
      {"messageUnsupported", shows(Form::iconWithAuthor, "error")},
  };
  return table;
}

// Without an author this is still a span with one piece, an empty text, so laidOut can join it
// without a check. The style is a copy, so recolouring it leaves the message text's style alone.
PreviewSpan authorSpanOf(const std::optional<QString>& author, QColor authorColor,
                         core::ui::ChatTextStyle style) {
  style.color = authorColor;
  return {{PreviewPiece::ofText(author ? *author + QStringLiteral(": ") : QString(), style)}};
}

PreviewSpan laidOut(const Plan& plan, const PreviewStyle& look, const PreviewSpan& authorSpan) {
  switch (plan.form) {
    // The plain form drops the author even when the caller gave one.
    case Form::plain:
      return {{PreviewPiece::ofText(plan.text, look.style)}};
    case Form::authorAndText:
      return {authorSpan.children + QList{PreviewPiece::ofText(plan.text, look.style)}};
    case Form::icon:
    case Form::iconWithAuthor: {
      std::optional<PreviewPiece> mini;
      // Anything but an object, such as the null of a planner that set no minithumbnail, leaves
      // mini empty, and iconWithTextSpan then draws the named icon.
      if (plan.minithumbnail.is_object())
        mini = PreviewPiece::ofImage(
            MinithumbnailSpan::asWidget(plan.minithumbnail, look.size, plan.radius), look.size,
            PreviewPiece::Alignment::middle);
      return iconWithTextSpan(plan.text, plan.icon, look,
                              plan.form == Form::iconWithAuthor
                                  ? std::optional(authorSpan)
                                  : std::nullopt,
                              mini);
    }
  }
  // Each Form returns above. The switch has no default, so a compiler can warn when a new Form is
  // not handled.
  return {};
}

// Without an image the sticker's emoji stands in, at the same size and alignment, so the line
// keeps its layout.
PreviewPiece stickerView(const StickerThumbnail& sticker, qreal size) {
  if (sticker.image.isNull())
    return PreviewPiece::ofEmoji(sticker.emoji, size, PreviewPiece::Alignment::bottom);
  return PreviewPiece::ofImage(sticker.image, size, PreviewPiece::Alignment::bottom);
}

// The user a member change names: the first one added, or the one who left.
std::int64_t namedUserOf(const json& content) {
  // Only the first of several added members is named: ids 11 and 12 give 11. A missing or empty
  // list, or a first entry that is not an integer, leads to user_id, the field a departure
  // carries.
  const json& added = td::objectAt(content, {"member_user_ids"});
  if (added.is_array() && !added.empty() && added.front().is_number_integer())
    return added.front().get<std::int64_t>();
  return td::int64Field(content, "user_id");
}

PreviewSpan planned(const json& content, const std::optional<json>& quote,
                    const PreviewStyle& look, const PreviewSpan& authorSpan) {
  const auto& table = planners();
  const auto it = table.find(std::string(td::typeOf(content)));
  const Input in{content, quote, S::current()};
  Plan plan;
  if (it != table.end()) {
    plan = it->second(in);
  } else {
    // A type without a planner keeps the default plain form. If the one-line table does not know
    // it either, the preview is an empty text.
    plan.text = oneLine(in);
  }
  return laidOut(plan, look, authorSpan);
}

}  // namespace

PreviewSpan iconWithTextSpan(const QString& text, const QString& icon, const PreviewStyle& style,
                             std::optional<PreviewSpan> authorSpan,
                             std::optional<PreviewPiece> iconSpan) {
  PreviewSpan span;
  if (authorSpan) span.children += authorSpan->children;
  span.children += iconSpan.value_or(PreviewPiece::ofIcon(icon, style.iconColor, style.size));
  span.children += PreviewPiece::gap(kIconGap);
  span.children += PreviewPiece::ofText(text, style.style);
  return span;
}

PreviewSpan spanOrTextSpan(const QString& text, std::optional<PreviewPiece> span,
                           const PreviewStyle& style, const PreviewSpan& authorSpan) {
  // The author is left out together with the missing span.
  if (!span) return {{PreviewPiece::ofText(text, style.style)}};
  return {authorSpan.children + QList{*span}};
}

// Only TDLib's own refusal becomes the error label; other exceptions pass on to the awaiting
// caller. The provider is held by reference and must live until the task ends.
QCoro::Task<QString> getUserDisplayName(UsersProvider& users, std::int64_t userId) {
  try {
    auto getting = users.getUser(userId);
    co_return DisplayUserName::displayName(co_await std::move(getting));
  } catch (const TdlibCoreException&) {
    co_return S::current().error();
  }
}

// Content, style, author and quote are taken by value, so they stay alive in the coroutine while
// it waits. Sources is copied too, but it holds only references.
QCoro::Task<PreviewSpan> MessageContentPreview::getPreview(ContentPreviewSources sources,
                                                           json content, QColor authorColor,
                                                           QColor iconColor,
                                                           core::ui::ChatTextStyle style,
                                                           std::optional<QString> author,
                                                           std::optional<json> quote) {
  // The icon and picture size follows the font, replacing the default of 14 in PreviewStyle.
  const PreviewStyle look{iconColor, fontSizeOf(style.font), style};
  const PreviewSpan authorSpan = authorSpanOf(author, authorColor, style);
  const std::string type(td::typeOf(content));

  // Handled before the table because the picture has to be awaited, which a planner cannot do. The
  // author leads, then the sticker's image or its emoji.
  if (type == "messageAnimatedEmoji") {
    auto drawing = getStickerThumbnailWidget(
        sources.files, td::objectAt(content, {"animated_emoji", "sticker"}), look.size, iconColor);
    const StickerThumbnail sticker = co_await std::move(drawing);
    co_return spanOrTextSpan(td::textAt(content, {"emoji"}), stickerView(sticker, look.size), look,
                             authorSpan);
  }
  if (type == "messageChatAddMembers" || type == "messageChatDeleteMember") {
    auto naming = getUserDisplayName(sources.users, namedUserOf(content));
    const QString name = co_await std::move(naming);
    // Taken after the wait, so no reference to the texts is held while the task is suspended.
    const S& s = S::current();
    co_return PreviewSpan{{PreviewPiece::ofText(
        type == "messageChatAddMembers" ? s.chatMembersWereAdded(name) : s.userHasLeft(name),
        style)}};
  }
  co_return planned(content, quote, look, authorSpan);
}

}  // namespace lumra::telegram
