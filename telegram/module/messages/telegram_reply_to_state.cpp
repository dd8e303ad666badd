/*
 * Works out, on request, what the quote box of a replying message shows. `loadReplyInfo` picks a
 * loader by the reply's type: a story, a message of the same chat, or one from elsewhere, whose
 * author and text are pieced together from its origin, attached content and quote. The caller's
 * styles and channel lookup sit in `_context` only while a load runs, and the helpers read them
 * there. A result is kept and later calls return at once; a failed load stores nothing. After
 * waits, liveness checks stop a loader whose owner is gone before it uses members again.
 */
#include "telegram/module/messages/telegram_reply_to_state.h"

#include <cmath>

#include "core/ids/telegram_object_id.h"
#include "core/require_alive.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/media/thumbnails.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/engine/text/message_content_preview.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/message_sender_utils.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

constexpr std::string_view kReplyToOwner = "TelegramReplyToState";
constexpr qreal kStoryThumbnailSize = 14;

// An absent field and a null one both give none, so callers need a single test. The value is
// copied out of `object`.
std::optional<json> presentField(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return *found;
}

// The provider's answer, or none when TDLib refuses it.
template <typename T>
QCoro::Task<std::optional<T>> orNone(QCoro::Task<T> request) {
  // Only TDLib's refusal becomes none. Other exceptions pass through and end the whole load in
  // `loadReplyInfo`.
  try {
    co_return co_await std::move(request);
  } catch (const TdlibCoreException&) {
    co_return std::nullopt;
  }
}

// "1:05" for 65 seconds.
QString storyDuration(double seconds) {
  // Rounding comes before the split, so 59.6 seconds gives "1:00" and not "0:60". Hours aren't
  // split off: 3725 seconds gives "62:05".
  const auto whole = static_cast<qint64>(std::llround(seconds));
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

// Needs a message that has `reply_to`, or `at` throws; `TelegramMessageState` creates a loader
// only for those. `_quote` is read from `_replyTo`, so the class must declare `_replyTo` first,
// since members are initialised in declaration order.
TelegramReplyToState::TelegramReplyToState(AccountSources sources, const json& reply)
    : _sources(std::move(sources)),
      _replyTo(reply.at("reply_to")),
      _chatId(td::chatIdOf(reply)),
      _messageId(td::idOf(reply)),
      _quote(presentField(_replyTo, "quote")) {}

QCoro::Task<> TelegramReplyToState::loadReplyInfo(ReplyInfoContext context) {
  // `_loading` is set before the first wait, so a call made during a load returns here and can't
  // overwrite the `_context` that load is using.
  if (_value || _loading) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  _loading = true;
  _context = std::move(context);
  std::optional<MessageReplyToInfo> info;
  try {
    const json& replyTo = _replyTo;
    const auto kind = td::typeOf(replyTo);
    if (kind == "messageReplyToStory") {
      info = co_await loadReplyToStory(replyTo.at("story_id").get<std::int64_t>());
    } else if (kind == "messageReplyToMessage") {
      info = co_await loadReplyToMessage(replyTo);
    }
  } catch (...) {
    // The quote stays unfilled; the next draw tries again.
  }
  // The coroutine can outlive the object, so this test comes before the writes to members below.
  // They run after a failure too, which is what allows another attempt.
  if (alive.expired()) co_return;
  _loading = false;
  _context = {};
  if (!info) co_return;
  _value = std::move(info);
  notifyListeners();
}

QCoro::Task<std::optional<MessageReplyToInfo>> TelegramReplyToState::loadReplyToMessage(
    json replyTo) {
  const auto chatId = replyTo.at("chat_id").get<std::int64_t>();
  // A message of the same chat is fetched for its content and sender. For another chat, the loader
  // works mainly from what TDLib attached to the reply.
  if (chatId == _chatId)
    co_return co_await loadReplyInSameChat(chatId, replyTo.at("message_id").get<std::int64_t>());
  co_return co_await loadReplyFromOtherSource(std::move(replyTo));
}

QCoro::Task<MessageReplyToInfo> TelegramReplyToState::loadReplyInSameChat(std::int64_t chatId,
                                                                          std::int64_t messageId) {
  const std::weak_ptr<const bool> alive = _alive;
  const json message = co_await _sources.providers().messages.getMessage(chatId, messageId);
  core::requireAlive(alive, kReplyToOwner);
  MessageReplyToInfo info;
  info.preview = co_await previewOf(message.at("content"));
  core::requireAlive(alive, kReplyToOwner);
  const json& sender = message.at("sender_id");
  // A sender of neither type leaves `info.sender` empty.
  if (td::typeOf(sender) == "messageSenderUser") {
    info.sender = core::MessageParticipantSender{
        core::TelegramObjectId(sender.at("user_id").get<std::int64_t>()),
        core::TelegramObjectId(_chatId)};
  } else if (td::typeOf(sender) == "messageSenderChat") {
    info.sender =
        core::MessageChatSender{core::TelegramObjectId(sender.at("chat_id").get<std::int64_t>())};
  }
  info.jump = MessageJumpInSameChat{messageId};
  co_return info;
}

QCoro::Task<MessageReplyToInfo> TelegramReplyToState::loadReplyFromOtherSource(json replyTo) {
  const std::weak_ptr<const bool> alive = _alive;
  auto& providers = _sources.providers();
  const auto chatId = replyTo.at("chat_id").get<std::int64_t>();
  const auto messageId = replyTo.at("message_id").get<std::int64_t>();
  const auto origin = presentField(replyTo, "origin");
  const auto content = presentField(replyTo, "content");
  // Without an origin the kind is empty and no branch below matches, which leaves the quote or the
  // fallback text and an undefined sender.
  const auto kind = origin ? td::typeOf(*origin) : std::string_view();

  MessageReplyToInfo info;
  std::optional<QString> name;
  std::optional<PreviewSpan> preview;
  bool own = false;
  if (kind == "messageOriginChat") {
    const auto chat = co_await orNone(providers.chats.getChat(
        origin->at("sender_chat_id").get<std::int64_t>()));
    core::requireAlive(alive, kReplyToOwner);
    const auto signature = QString::fromStdString(origin->value("author_signature", ""));
    // The author's signature wins over the chat's title. With no signature and no chat, `name`
    // stays unset.
    if (!signature.isEmpty()) {
      name = signature;
    } else if (chat) {
      name = QString::fromStdString(chat->value("title", ""));
    }
    info.jump = MessageJumpInOtherChat{messageId};
    // Attached content saves a request. Only when it is missing is the message fetched, and only
    // then can `own` become true.
    if (content) {
      preview = co_await previewOf(*content);
    } else if (const auto message =
                   co_await orNone(providers.messages.getMessage(chatId, messageId))) {
      core::requireAlive(alive, kReplyToOwner);
      own = co_await MessageSenderUtils::isMe(providers.options, message->at("sender_id"));
      core::requireAlive(alive, kReplyToOwner);
      preview = co_await previewOf(message->at("content"));
    }
    core::requireAlive(alive, kReplyToOwner);
  } else if (kind == "messageOriginChannel") {
    const auto channelId = origin->at("chat_id").get<std::int64_t>();
    const auto channel = co_await _context.messageOriginChannel(channelId);
    core::requireAlive(alive, kReplyToOwner);
    // Without the channel its post isn't requested either, so the name stays unset and the text
    // falls back to the quote.
    if (channel) {
      name = QString::fromStdString(channel->value("title", ""));
      const auto post = co_await orNone(_sources.providers().messages.getMessage(
          channelId, origin->at("message_id").get<std::int64_t>()));
      core::requireAlive(alive, kReplyToOwner);
      if (post) preview = co_await previewOf(post->at("content"));
      core::requireAlive(alive, kReplyToOwner);
    }
  } else if (kind == "messageOriginUser") {
    const auto user = co_await orNone(
        providers.users.getUser(origin->at("sender_user_id").get<std::int64_t>()));
    core::requireAlive(alive, kReplyToOwner);
    if (user) name = DisplayUserName::displayName(*user);
  } else if (kind == "messageOriginHiddenUser") {
    name = QString::fromStdString(origin->value("sender_name", ""));
  }

  // A quote fills in only where no branch made a preview, as with user and hidden-user origins.
  // Its `text` field is an object that holds the plain string in a `text` of its own.
  if (_quote && !preview)
    preview = textSpan(QString::fromStdString(_quote->at("text").value("text", "")));
  // Being the account's own message outranks a name found above.
  if (own) {
    info.sender = core::MessageMyProfileSender{};
  } else if (!name) {
    info.sender = core::UndefinedMessageSender{};
  } else {
    info.sender = core::MessageNameSender{*name};
  }
  info.preview = preview ? std::move(*preview) : textSpan(S::current().something());
  co_return info;
}

QCoro::Task<MessageReplyToInfo> TelegramReplyToState::loadReplyToStory(std::int64_t storyId) {
  const std::weak_ptr<const bool> alive = _alive;
  const json story = co_await _sources.providers().stories.getStory(storyId, _chatId);
  core::requireAlive(alive, kReplyToOwner);
  const json& content = story.at("content");
  const auto kind = td::typeOf(content);
  QString text = S::current().story();
  // A picture TDLib refuses leaves the quote without it.
  std::optional<QImage> picture;
  if (kind == "storyContentVideo") {
    const json& video = content.at("video");
    text = S::current().storyWithDuration(storyDuration(video.value("duration", 0.0)));
    // A video without a thumbnail makes no request and leaves `picture` empty.
    if (const auto thumbnail = presentField(video, "thumbnail"))
      picture =
          co_await orNone(getThumbnailWidget(_sources.files(), *thumbnail, kStoryThumbnailSize));
  } else if (kind == "storyContentPhoto") {
    // The photo helper may itself answer with nothing, so `orNone` gives an optional within an
    // optional. `value_or` flattens it: a refusal and an empty answer both leave no picture.
    picture = (co_await orNone(getMinimalPhotoSizeWidget(_sources.files(), content.at("photo"))))
                  .value_or(std::nullopt);
  }
  // One check here covers the waits of both branches above.
  core::requireAlive(alive, kReplyToOwner);

  MessageReplyToInfo info;
  const auto poster = presentField(story, "poster_id");
  if (poster && td::typeOf(*poster) == "messageSenderUser") {
    info.sender = core::MessageParticipantSender{
        core::TelegramObjectId(poster->at("user_id").get<std::int64_t>()),
        core::TelegramObjectId(_chatId)};
  } else {
    // A poster that isn't a user is read as a chat; `poster_chat_id` is consulted only when the
    // story has no `poster_id`.
    const auto chatId = poster ? poster->at("chat_id").get<std::int64_t>()
                               : story.at("poster_chat_id").get<std::int64_t>();
    info.sender = core::MessageChatSender{core::TelegramObjectId(chatId)};
  }
  info.preview = textSpan(text);
  info.thumbnail = std::move(picture);
  co_return info;
}

// This is a plain function that passes the task on, so `_context` and `_quote` are read at the
// moment of the call. Call it only while a load runs, because `_context` is emptied afterwards.
QCoro::Task<PreviewSpan> TelegramReplyToState::previewOf(json content) {
  auto& providers = _sources.providers();
  return MessageContentPreview::getPreview({providers.users, providers.messages, _sources.files()},
                                           std::move(content), _context.primaryColor,
                                           _context.primaryColor, _context.normalStyle,
                                           std::nullopt, _quote);
}

// Also takes its style from `_context`, so it too belongs inside a running load.
PreviewSpan TelegramReplyToState::textSpan(const QString& text) const {
  return PreviewSpan{{PreviewPiece::ofText(text, _context.normalStyle)}};
}

}  // namespace lumra::telegram
