/*
 * Keeps a message's view alive across row rebuilds and picks the class of a new view from the
 * content's TDLib type. attachments() looks the view up by key and updates it when the type still
 * matches; otherwise it sweeps out dead entries and has create() make another. The map holds
 * QPointers and owns nothing: an entry turns null by itself when its view is deleted.
 */
#include "telegram/module/message/content/message_content_views.h"

#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/animated_emoji_message_content.h"
#include "telegram/module/message/content/animation_message_content.h"
#include "telegram/module/message/content/file_tile_message_content.h"
#include "telegram/module/message/content/group_create_message_content.h"
#include "telegram/module/message/content/message_call_content.h"
#include "telegram/module/message/content/photo_message_content.h"
#include "telegram/module/message/content/sticker_message_content.h"
#include "telegram/module/message/content/unsupported_message_content.h"
#include "telegram/module/message/content/video_message_content.h"
#include "telegram/module/message/content/voice_note_message_content.h"

namespace lumra::telegram {

MessageContentViews::MessageContentViews(MessageContentServices services)
    : _services(std::move(services)) {}

// Message 42 gives "msg,42,content". TDLib message ids are unique only within a chat, so one map
// must not serve two chats.
QString MessageContentViews::keyOf(const nlohmann::json& message) {
  return QStringLiteral("msg,%1,content").arg(td::idOf(message));
}

MessageContentView* MessageContentViews::attachments(const nlohmann::json& message,
                                                     const std::optional<nlohmann::json>& chat,
                                                     bool isOutgoing,
                                                     const nlohmann::json& content) {
  MessageBubbleData data{message, content, chat, isOutgoing};
  const QString key = keyOf(message);
  // Null both for an unknown key and for a view already deleted, so either case leads to a new
  // view.
  MessageContentView* view = _views.value(key);
  // A content of another kind needs another view.
  if (view && td::typeOf(view->data().content) == td::typeOf(content)) {
    view->setData(std::move(data));
    return view;
  }
  // Views whose rows went are gone; their keys go too.
  _views.removeIf([](const auto& entry) { return entry.value().isNull(); });
  view = create(std::move(data));
  // Also overwrites the entry of a message whose content changed kind, say from messagePhoto to
  // messageVideo. The former view is not deleted here; that stays with whoever holds it.
  _views.insert(key, view);
  return view;
}

MessageContentView* MessageContentViews::create(MessageBubbleData data) const {
  const auto type = td::typeOf(data.content);
  const auto& s = _services;
  if (type == "messageBasicGroupChatCreate") return new GroupCreateMessageContent(std::move(data));
  if (type == "messageCall") return new MessageCallContent(std::move(data));
  if (type == "messageAnimatedEmoji") return new AnimatedEmojiMessageContent(std::move(data), s);
  if (type == "messageVoiceNote") return new VoiceNoteMessageContent(std::move(data), s);
  if (type == "messageVideoNote") return new VideoNoteMessageContent(std::move(data), s);
  if (type == "messageVideo") return new VideoMessageContent(std::move(data), s);
  if (type == "messageSticker") return new StickerMessageContent(std::move(data), s);
  if (type == "messagePhoto") return new PhotoMessageContent(std::move(data), s);
  if (type == "messageDocument") return new DocumentMessageContent(std::move(data), s);
  if (type == "messageAudio") return new AudioMessageContent(std::move(data), s);
  if (type == "messageAnimation") return new AnimationMessageContent(std::move(data), s);
  // Any other type ends here, so the result is never null.
  return new UnsupportedMessageContent(std::move(data));
}

}  // namespace lumra::telegram
