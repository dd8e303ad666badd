#pragma once

#include <QString>
#include <cstdint>

#include "telegram/module/message/content/content_download.h"
#include "telegram/module/message/content/message_content_view.h"

namespace lumra::telegram {

// A content view that shows one downloaded file: it downloads it when it starts and again
// when the row brings another record of its media, either dropping the old file at once or
// keeping it until the new one is local. GUI thread only.
class FileContentView : public MessageContentView {
  Q_OBJECT
 public:
  enum class OnChange { dropOldFile, keepOldFile };

  void setData(MessageBubbleData data) override;
  // The local file shown; empty until downloaded.
  const QString& path() const { return _path; }
  ContentDownload& download() const { return *_download; }

 protected:
  FileContentView(MessageBubbleData data, const MessageContentServices& services,
                  QString viewName, ContentDownload::OnFailure onFailure, OnChange onChange,
                  QWidget* parent);

  // Call once the view is built: starts the first download.
  void startDownload();
  const MessageContentServices& services() const { return _services; }

  // The record whose change means another file, and the file's TDLib id in it.
  virtual const nlohmann::json& mediaOf(const nlohmann::json& content) const = 0;
  virtual std::int64_t fileIdOf(const nlohmann::json& content) const = 0;
  // The view after the file went (the placeholder) and once it is local.
  virtual void showPlaceholder() = 0;
  virtual void showFile(const QString& path) = 0;

 private:
  MessageContentServices _services;
  OnChange _onChange;
  ContentDownload* _download;
  QString _path;
};

}  // namespace lumra::telegram
