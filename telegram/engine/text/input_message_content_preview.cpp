/*
 * Makes the short preview of content that is still to be sent, such as a draft, as plain text or
 * as pieces with an icon. Two tables keyed by the content's "@type" drive it, one for the text and
 * one for the icon. `getPlainText` reads only the first; `getPreview` combines both, except for a
 * forwarded message, which it fetches and previews by its own content.
 */
#include "telegram/engine/text/input_message_content_preview.h"

#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/plain_text_table.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

using nlohmann::json;
using namespace plain_text;

namespace {

// Maps each input content type to a function that makes its text from the content and the strings
// `S`. A new type needs an entry here, and one in `icons` if it is to show an icon. Built on the
// first call and shared from then on.
const std::unordered_map<std::string, PlainText>& previewTexts() {
  static const std::unordered_map<std::string, PlainText> texts{
      {"inputMessageText", field("text", "text")},
      {"inputMessageAnimation", fixed(&S::gif)},
      {"inputMessageAudio", fixed(&S::audio)},
      {"inputMessageDocument", fixed(&S::document)},
      {"inputMessagePaidMedia", fixed(&S::paidMedia)},
      {"inputMessagePhoto", fixed(&S::photo)},
      {"inputMessageSticker",
       [](const json& c, const S& s) { return s.stickerPlainTexted(td::textAt(c, {"emoji"})); }},
      {"inputMessageVideo", fixed(&S::video)},
      {"inputMessageVideoNote",
       [](const json& c, const S& s) { return s.videoNoteWithTime(durationAt(c, nullptr)); }},
      {"inputMessageVoiceNote",
       [](const json& c, const S& s) { return s.voiceNoteWithTime(durationAt(c, nullptr)); }},
      {"inputMessageLocation", fixed(&S::location)},
      {"inputMessageVenue", fixed(&S::location)},
      {"inputMessageContact",
       [](const json& c, const S&) {
         // The name fields sit in the nested "contact" object, not in the content itself.
         return DisplayUserName::displayName(td::objectAt(c, {"contact"}));
       }},
      {"inputMessageDice", field("emoji")},
      {"inputMessageGame", field("game_short_name")},
      {"inputMessageInvoice", field("title")},
      {"inputMessagePoll", field("question", "text")},
      {"inputMessageStory", fixed(&S::story)},
      {"inputMessageChecklist", fixed(&S::checklist)},
      // Whatever was forwarded, a draft holds one forwarded message.
      {"inputMessageForwarded",
       [](const json&, const S& s) { return s.forwardedMessagesPlural(1); }},
  };
  return texts;
}

constexpr qreal kDraftIconSize = 14;

// The icon each kind shows before its text; kinds without one show bare text.
const std::unordered_map<std::string, QString>& icons() {
  // Keys must be spelled as in `previewTexts`. Text, sticker, dice and forwarded content have no
  // entry here: the first three show bare text and the last gets its icon from `forwardedPreview`.
  static const std::unordered_map<std::string, QString> table{
      {"inputMessageAnimation", "gif"},        {"inputMessageAudio", "audio_file"},
      {"inputMessageDocument", "insert_drive_file"}, {"inputMessagePaidMedia", "paid"},
      {"inputMessagePhoto", "photo"},          {"inputMessageVideo", "play_arrow"},
      {"inputMessageVideoNote", "play_arrow"}, {"inputMessageVoiceNote", "mic"},
      {"inputMessageLocation", "place"},       {"inputMessageVenue", "place"},
      {"inputMessageContact", "person"},       {"inputMessageGame", "games"},
      {"inputMessageInvoice", "attach_money"}, {"inputMessagePoll", "poll"},
      {"inputMessageStory", "play_arrow"},     {"inputMessageChecklist", "checklist"},
  };
  return table;
}

// Puts the shortcut icon and a gap of 4 before the pieces of the forwarded message's own preview,
// which keep their order and look.
PreviewSpan forwardedPreview(const PreviewSpan& forwarded, QColor color) {
  PreviewSpan span{{PreviewPiece::ofIcon("shortcut", color, kDraftIconSize), PreviewPiece::gap(4)}};
  span.children += forwarded.children;
  return span;
}

// Previews content that needs no fetching. A type without a text gives an empty one, so a piece is
// still returned and nothing fails.
PreviewSpan ownPreview(const json& content, const PreviewStyle& look) {
  // The map is keyed by std::string, so the view is copied for the lookup.
  const std::string type(td::typeOf(content));
  const QString text = InputMessageContentPreview::getPlainText(content).value_or(QString());
  const auto icon = icons().find(type);
  if (icon != icons().end()) return iconWithTextSpan(text, icon->second, look);
  // A die's emoji keeps no style of its own.
  return {{PreviewPiece::ofText(
      text, type == "inputMessageDice" ? core::ui::ChatTextStyle{} : look.style)}};
}

}  // namespace

// Takes its arguments by value because the coroutine can suspend while the caller's own go away.
QCoro::Task<PreviewSpan> InputMessageContentPreview::getPreview(ContentPreviewSources sources,
                                                                json content, QColor color,
                                                                core::ui::ChatTextStyle style) {
  const PreviewStyle look{color, kDraftIconSize, style};
  const std::string type(td::typeOf(content));
  // Must come before `ownPreview`, which would show the general text for one forwarded message
  // from `previewTexts` instead of what was forwarded.
  if (type == "inputMessageForwarded") {
    // Forwarded content holds only a reference, the source chat's id and the message's id, so the
    // message has to be fetched. If that throws, the error reaches whoever awaits the preview.
    auto fetching = sources.messages.getMessage(td::int64Field(content, "from_chat_id"),
                                                td::messageIdOf(content));
    const json message = co_await std::move(fetching);
    // The fetched message is a received one, so its content goes through the preview for message
    // types, not through the tables above.
    auto previewing = MessageContentPreview::getPreview(
        sources, td::objectAt(message, {"content"}), color, color, style);
    const PreviewSpan forwarded = co_await std::move(previewing);
    co_return forwardedPreview(forwarded, color);
  }
  co_return ownPreview(content, look);
}

// Works without fetching, so forwarded content gives the general text for one message here, unlike
// in `getPreview`.
std::optional<QString> InputMessageContentPreview::getPlainText(const json& content) {
  return lookUp(previewTexts(), content);
}

}  // namespace lumra::telegram
