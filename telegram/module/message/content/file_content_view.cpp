/*
 * Ties a ContentDownload to a message view. Subclasses say where the media record and file id are
 * and how to show them; this class decides when to load again.
 */
#include "telegram/module/message/content/file_content_view.h"

namespace lumra::telegram {

FileContentView::FileContentView(MessageBubbleData data, const MessageContentServices& services,
                                 QString viewName, ContentDownload::OnFailure onFailure,
                                 OnChange onChange, QWidget* parent)
    : MessageContentView(std::move(data), parent),
      _services(services),
      _onChange(onChange),
      _download(new ContentDownload(
          services, std::move(viewName), onFailure,
          [this](const QString& path) {
            _path = path;
            showFile(path);
          },
          this)) {}

void FileContentView::startDownload() {
  _download->start(fileIdOf(_data.content));
}

void FileContentView::setData(MessageBubbleData data) {
  // Compared before the base class replaces _data; other changes to the row, such as a new
  // caption, cause no download.
  const bool changed = mediaOf(data.content) != mediaOf(_data.content);
  MessageContentView::setData(std::move(data));
  if (!changed) return;
  if (_onChange == OnChange::dropOldFile) {
    _path.clear();
    showPlaceholder();
  }
  // With keepOldFile, _path still names the old file until the download's callback replaces it.
  startDownload();
}

}  // namespace lumra::telegram
