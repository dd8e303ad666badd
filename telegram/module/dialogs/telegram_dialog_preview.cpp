#include "telegram/module/dialogs/telegram_dialog_preview.h"

#include "core/ids/telegram_object_id.h"
#include "core/ui/chats_text_styles.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/input_message_content_preview.h"
#include "telegram/engine/text/message_content_preview.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/message_sender_utils.h"
#include "telegram/engine/text/td_text.h"
#include "telegram/module/messages/preview_rich_text.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

// A high surrogate at `units - 1` would be split from its pair.
qsizetype wholeUnits(const QString& text, qsizetype units) {
  if (units <= 0 || units >= text.size()) return std::min(units, text.size());
  return text[units - 1].isHighSurrogate() ? units + 1 : units;
}

ContentPreviewSources previewSources(const AccountSources& sources) {
  auto& providers = sources.providers();
  return {providers.users, providers.messages, sources.files()};
}

QCoro::Task<core::RichTextSpan> messageSpan(AccountSources sources, json content,
                                            std::optional<QString> author,
                                            core::ui::ChatsTextStyles styles) {
  const auto& tile = styles.dialogTile();
  auto building = MessageContentPreview::getPreview(previewSources(sources), std::move(content),
                                                    tile.messageAuthorColor, tile.messageColor,
                                                    tile.message, std::move(author));
  co_return toRichText(co_await std::move(building));
}

QCoro::Task<core::RichTextSpan> draftSpan(AccountSources sources, json content,
                                          core::ui::ChatsTextStyles styles) {
  const auto& tile = styles.dialogTile();
  auto building = InputMessageContentPreview::getPreview(
      previewSources(sources), std::move(content), tile.messageColor, tile.message);
  co_return toRichText(co_await std::move(building));
}

QCoro::Task<std::optional<QString>> senderTitle(AccountSources sources, json sender) {
  try {
    auto& providers = sources.providers();
    auto asking = MessageSenderUtils::isMe(providers.options, sender);
    if (co_await std::move(asking)) co_return S::current().you();
    auto title = MessageSenderUtils::title(providers.users, providers.chats, std::move(sender));
    co_return co_await std::move(title);
  } catch (...) {
    co_return std::nullopt;
  }
}

std::optional<QString> textPart(const json& content) {
  const json& text = td::objectField(content, "text");
  if (!text.is_object() || !text.contains("text") || !text["text"].is_string()) return std::nullopt;
  return QString::fromStdString(text["text"].get<std::string>());
}

}  // namespace

QString TelegramDialogPreview::cutSenderTitle(const QString& title) {
  const QString piece = title.left(wholeUnits(title, kTitleUnits));
  if (piece.toUcs4().size() != kTitleUnits) return piece;
  return title.left(wholeUnits(title, kTitleUnits - 1)) + QStringLiteral("…");
}

std::shared_ptr<core::LastMessagePreview> TelegramDialogPreview::plainLastMessage(
    const json& message) {
  const json& content = td::objectField(message, "content");
  return std::make_shared<core::LastMessagePreview>(
      core::TelegramObjectId(td::idOf(message)), TdlibDate::asDate(td::dateOf(message)),
      StringMessageContent::plainTextSync(content).value_or(QString()));
}

QCoro::Task<std::shared_ptr<core::LastMessagePreview>> TelegramDialogPreview::lastMessage(
    AccountSources sources, json chat, json message) {
  const bool showsSender = td::typeOf(td::objectField(chat, "type")) != "chatTypePrivate";
  std::optional<QString> author;
  if (showsSender) {
    auto title = senderTitle(sources, td::objectField(message, "sender_id"));
    if (auto known = co_await std::move(title)) author = cutSenderTitle(*known);
  }
  const json& content = td::objectField(message, "content");
  QStringList parts;
  if (author) parts << *author;
  if (auto text = textPart(content)) parts << *text;

  auto preview = std::make_shared<core::LastMessagePreview>(
      core::TelegramObjectId(td::idOf(message)), TdlibDate::asDate(td::dateOf(message)),
      parts.join(QStringLiteral(": ")));
  preview->setMessageSpanBuilder([sources, content, author](core::ui::ChatsTextStyles styles) {
    return messageSpan(sources, content, author, std::move(styles));
  });
  co_return preview;
}

core::DialogDraft TelegramDialogPreview::draft(AccountSources sources, const json& draftMessage) {
  const json& content = td::objectField(draftMessage, "input_message_text");
  return {InputMessageContentPreview::getPlainText(content).value_or(QString()),
          TdlibDate::asDate(td::dateOf(draftMessage)),
          [sources, content](core::ui::ChatsTextStyles styles) {
            return draftSpan(sources, content, std::move(styles));
          }};
}

}  // namespace lumra::telegram
