#pragma once

#include "telegram/module/message/content/file_content_view.h"

namespace lumra::telegram {

// An audio file or a document: a spinner until the file is local, then its tile with the
// file's name and size. A failed download is tried again every 2 s while the view lives.
class FileTileMessageContent : public FileContentView {
  Q_OBJECT
 public:
  QWidget* shown() const { return _shown; }

 protected:
  // `field` names the content's media record ("audio", "document"), which holds its file
  // under the same name.
  FileTileMessageContent(MessageBubbleData data, const MessageContentServices& services,
                         QString viewName, const char* field, QWidget* parent);

  const nlohmann::json& mediaOf(const nlohmann::json& content) const override;
  std::int64_t fileIdOf(const nlohmann::json& content) const override;
  void showPlaceholder() override;
  void showFile(const QString& path) override;

 private:
  const char* _field;
  QWidget* _shown = nullptr;
};

class AudioMessageContent final : public FileTileMessageContent {
  Q_OBJECT
 public:
  AudioMessageContent(MessageBubbleData data, const MessageContentServices& services,
                      QWidget* parent = nullptr);
};

class DocumentMessageContent final : public FileTileMessageContent {
  Q_OBJECT
 public:
  DocumentMessageContent(MessageBubbleData data, const MessageContentServices& services,
                         QWidget* parent = nullptr);
};

}  // namespace lumra::telegram
