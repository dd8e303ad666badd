/*
 * Translates tapbacks between the numeric codes of message rows, the text for the automation
 * bridge and MessageReactionType. One table holds the code, the bridge text and the printed name
 * of each kind, and the lookups go through it. The custom emoji codes are matched separately when
 * decoding, because the emoji has to be cut out of the message text.
 */
#include "imessage/models/message_reaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>

namespace lumra::imessage {

namespace {

using Kind = MessageReactionType::Kind;

struct KindInfo {
  Kind kind;
  int addCode;
  const char* emojiText;  // null: none
  const char* name;
};

// The rows must stay in the order of the Kind enum, since infoOf() uses the enum value as an index
// without searching. A kind added to the enum needs a row at the same position here.
constexpr std::array<KindInfo, 8> kKinds = {{
    {Kind::love, 2000, "Heart", "LoveReactionType"},
    {Kind::like, 2001, "Thumbs up", "LikeReactionType"},
    {Kind::dislike, 2002, "Thumbs down", "DislikeReactionType"},
    {Kind::laugh, 2003, "Ha ha!", "LaughReactionType"},
    {Kind::emphasize, 2004, "Exclamation mark", "EmphasizeReactionType"},
    {Kind::question, 2005, "Question mark", "QuestionReactionType"},
    {Kind::customEmoji, 2006, nullptr, "CustomEmojiReactionType"},
    {Kind::customSticker, 2007, nullptr, "CustomStickerReactionType"},
}};
// Added to a kind's code for its removal: love is added with 2000 and removed with 3000.
constexpr int kRemoveOffset = 1000;

const KindInfo& infoOf(Kind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

// "." stops at a line end and the group is greedy, as the patterns are written.
std::optional<QString> emojiIn(const QString& text, const QRegularExpression& pattern) {
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

}  // namespace

MessageReactionType MessageReactionType::fromReactionType(
    std::int64_t code, const QString& text, const std::optional<AttachmentModel>& attachment) {
  // Compiled once per thread instead of on each call.
  thread_local const QRegularExpression reacted("^Reacted (.+) to");
  thread_local const QRegularExpression removed("^Removed (.+) from");
  // With 2006, the text "Reacted 🎉 to a message" yields 🎉. A text that does not match falls
  // through to the throw at the end.
  if (code == 2006) {
    if (auto emoji = emojiIn(text, reacted)) return {Kind::customEmoji, ReactionAction::add, *emoji, {}};
  } else if (code == 3006) {
    if (auto emoji = emojiIn(text, removed))
      return {Kind::customEmoji, ReactionAction::remove, *emoji, {}};
  } else {
    for (const auto& info : kKinds) {
      if (info.kind == Kind::customEmoji) continue;
      const bool sticker = info.kind == Kind::customSticker;
      // A sticker code without an attachment matches nothing and ends in the exception; for the
      // other kinds an attachment is ignored.
      if (sticker && !attachment) continue;
      for (auto action : {ReactionAction::add, ReactionAction::remove}) {
        // Code 3003 fits the laugh row on the second pass: 2003 + 1000.
        const int expected = info.addCode + (action == ReactionAction::remove ? kRemoveOffset : 0);
        if (code == expected) {
          return {info.kind, action, {}, sticker ? attachment : std::nullopt};
        }
      }
    }
  }
  throw std::invalid_argument("Unknown message reaction: " + std::to_string(code));
}

std::vector<MessageReactionType> MessageReactionType::supportedMessageReactionTypes() {
  return {{Kind::love}, {Kind::like},      {Kind::dislike},
          {Kind::laugh}, {Kind::emphasize}, {Kind::question}};
}

// Built on the first call and kept for the run, so the reference stays valid.
// getImessageEmojiText() compares whole strings, so a heart without its U+FE0F is refused.
const std::vector<QString>& MessageReactionType::supportedEmojiesToSend() {
  static const std::vector<QString> emoji = {
      QString::fromUtf8("😍"), QString::fromUtf8("\u2764\uFE0F"), QString::fromUtf8("😂"),
      QString::fromUtf8("😒"), QString::fromUtf8("👌")};
  return emoji;
}

int MessageReactionType::getImessageReactionType() const {
  return infoOf(kind).addCode + (action == ReactionAction::remove ? kRemoveOffset : 0);
}

QString MessageReactionType::getImessageEmojiText() const {
  // Kinds with a fixed text return here; what follows handles the two whose table text is null.
  if (auto text = infoOf(kind).emojiText) return QString::fromLatin1(text);
  if (kind == Kind::customEmoji) {
    const auto& supported = supportedEmojiesToSend();
    if (std::find(supported.begin(), supported.end(), emoji) != supported.end()) return emoji;
    throw std::invalid_argument("Unsupported emoji: " + emoji.toStdString());
  }
  throw std::invalid_argument("Unsupported reaction: " + toString().toStdString());
}

MessageReactionType MessageReactionType::withAction(ReactionAction newAction) const {
  auto copy = *this;
  copy.action = newAction;
  return copy;
}

QString MessageReactionType::toString() const {
  QString text = QString::fromLatin1(infoOf(kind).name) + "(action: ReactionAction." +
                 (action == ReactionAction::add ? "add" : "remove");
  if (kind == Kind::customEmoji) text += ", emoji: " + emoji;
  if (kind == Kind::customSticker && attachment) text += ", attachment: " + attachment->guid;
  return text + ")";
}

MessageReactionModel MessageReactionModel::temporary(QString reactedMessageGuid,
                                                     MessageReactionType reactionType) {
  // Shared by all threads, hence atomic. It is incremented before use, so the first token is 1 and
  // 0 stays free for rows.
  static std::atomic<std::uint64_t> lastToken{0};
  return {std::move(reactedMessageGuid), "0", std::move(reactionType),
          QDateTime::currentDateTime(), true, ++lastToken};
}

}  // namespace lumra::imessage
