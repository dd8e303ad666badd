#pragma once

#include "telegram/module/message/content/file_content_view.h"

namespace lumra::telegram {

// A voice note: a spinner until its file is local, then its player. A failed download is
// tried again every 2 s while the view lives.
class VoiceNoteMessageContent final : public FileContentView {
  Q_OBJECT
 public:
  VoiceNoteMessageContent(MessageBubbleData data, const MessageContentServices& services,
                          QWidget* parent = nullptr);
  QWidget* shown() const { return _shown; }

 protected:
  const nlohmann::json& mediaOf(const nlohmann::json& content) const override;
  std::int64_t fileIdOf(const nlohmann::json& content) const override;
  void showPlaceholder() override;
  void showFile(const QString& path) override;

 private:
  QWidget* _shown = nullptr;
};

}  // namespace lumra::telegram
