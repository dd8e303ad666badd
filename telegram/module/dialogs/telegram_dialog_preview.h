#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/dialogs/dialog_draft.h"
#include "core/dialogs/last_message_preview.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

// What a Telegram dialog row shows of its last message and its draft.
struct TelegramDialogPreview {
  // The longest sender title shown whole, in UTF-16 code units.
  static constexpr int kTitleUnits = 11;

  // The first 11 code units of a sender title; when those are 11 characters, the first 10 and
  // "…". A character of two units is never cut in half.
  static QString cutSenderTitle(const QString& title);

  // The preview of `message`, a TDLib message of `chat`: the sender's title (cut, "You" for the
  // account's own) before the text except in private chats, the rich form built on demand.
  // A sender whose title cannot be read is left out.
  static QCoro::Task<std::shared_ptr<core::LastMessagePreview>> lastMessage(AccountSources sources,
                                                                          nlohmann::json chat,
                                                                          nlohmann::json message);
  // The preview before the sender is known: the content's text alone.
  static std::shared_ptr<core::LastMessagePreview> plainLastMessage(const nlohmann::json& message);

  // A TDLib draftMessage as the row shows it.
  static core::DialogDraft draft(AccountSources sources, const nlohmann::json& draftMessage);
};

}  // namespace lumra::telegram
