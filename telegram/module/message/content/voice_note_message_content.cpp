/*
 * Swaps a spinner for an audio player once the voice file is local. Both go through replaceShown
 * with the same _shown, and FileContentView decides when, keeping the old player while another
 * voice note is fetched.
 */
#include "telegram/module/message/content/voice_note_message_content.h"

#include <QVBoxLayout>

#include "conversation/attachments/audio_attachment.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/shown_view.h"

namespace lumra::telegram {

VoiceNoteMessageContent::VoiceNoteMessageContent(MessageBubbleData data,
                                                 const MessageContentServices& services,
                                                 QWidget* parent)
    : FileContentView(std::move(data), services, QStringLiteral("VoiceNoteMessageContent"),
                      ContentDownload::OnFailure::retry, OnChange::keepOldFile, parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The spinner goes in before the download starts, so it can never cover a player that is already
  // there.
  showPlaceholder();
  startDownload();
}

const nlohmann::json& VoiceNoteMessageContent::mediaOf(const nlohmann::json& content) const {
  return td::objectField(content, "voice_note");
}

std::int64_t VoiceNoteMessageContent::fileIdOf(const nlohmann::json& content) const {
  // Goes through mediaOf, so the file is always looked up in the same "voice_note" record the base
  // gets.
  return td::idOf(td::objectField(mediaOf(content), "voice"));
}

void VoiceNoteMessageContent::showPlaceholder() {
  replaceShown(this, _shown, downloadSpinner(this));
}

void VoiceNoteMessageContent::showFile(const QString& path) {
  replaceShown(this, _shown, new conversation::AudioAttachment(path, this));
}

}  // namespace lumra::telegram
