#pragma once

#include <QAbstractButton>
#include <QCoroTask>

#include "platform/url_opener/url_opener.h"

namespace lumra::conversation {

// A file of a message as a tile with its name and size. Pressing it copies the file into the
// user's Downloads folder, next to what is there, and opens the copy. GUI thread only.
class FileAttachment final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kMaxNameWidth = 200;

  FileAttachment(platform::UrlOpener& urlOpener, QString path, QString fileName, qint64 fileSize,
                 QWidget* parent = nullptr);

  // "1024 B", "1.00 KB", "1.00 MB": two decimals above 1024 bytes.
  static QString fileSizeText(qint64 bytes);
  // HOME + "/Downloads".
  static QString downloadsFolder();
  void onOpenFile();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  static QCoro::Task<> openCopy(platform::UrlOpener& urlOpener, QString path, QString folder);

  platform::UrlOpener& _urlOpener;
  QString _path;
  QString _fileName;
  QString _size;
  bool _hovered = false;
};

}  // namespace lumra::conversation
