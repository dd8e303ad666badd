#include "telegram/engine/text/input_message_content_preview.h"

#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/plain_text_table.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

using nlohmann::json;
using namespace plain_text;

namespace {

const std::unordered_map<std::string, PlainText>& plainTexts() {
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
         return squashName(td::textAt(c, {"contact", "first_name"}),
                           td::textAt(c, {"contact", "last_name"}));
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

}  // namespace

std::optional<QString> InputMessageContentPreview::getPlainText(const json& content) {
  return lookUp(plainTexts(), content);
}

}  // namespace lumra::telegram
