/*
 * Draws a tile for a file and, on a click, copies the file on a worker and opens the copy. The
 * constructor turns the byte count into text once; sizeHint and paintEvent then lay out from the
 * same fonts, padding and gaps, so a layout change in one must be matched in the other. A click
 * goes through onOpenFile to openCopy, a detached coroutine that gets what it needs as arguments.
 * Enter and leave events flip the hover flag and ask for a repaint.
 */
#include "conversation/attachments/file_attachment.h"

#include <QCoroFuture>
#include <QPainter>
#include <QtConcurrent>

#include "conversation/attachments/downloads_copy.h"
#include "core/assets/bootstrap_icons.h"
#include "core/fire_and_forget.h"
#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr int kIconSize = 16;
constexpr int kIconGap = 12;
constexpr int kLineGap = 4;

QFont nameFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::sm, QFont::Medium);
}
QFont sizeFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::xs);
}
int padding() {
  return core::ui::appTheme().spacingPx(3);
}

}  // namespace

FileAttachment::FileAttachment(platform::UrlOpener& urlOpener, QString path, QString fileName,
                               qint64 fileSize, QWidget* parent)
    : QAbstractButton(parent),
      _urlOpener(urlOpener),
      _path(std::move(path)),
      _fileName(std::move(fileName)),
      _size(fileSizeText(fileSize)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, &FileAttachment::onOpenFile);
}

// Both limits are exclusive, so the unit changes one byte past them: 1024 gives "1024 B", 1536
// gives "1.50 KB", and exactly 1048576 still gives "1024.00 KB".
QString FileAttachment::fileSizeText(qint64 bytes) {
  constexpr qint64 kKb = 1024;
  constexpr qint64 kMb = 1024 * 1024;
  if (bytes > kMb) return QString::number(double(bytes) / kMb, 'f', 2) + QStringLiteral(" MB");
  if (bytes > kKb) return QString::number(double(bytes) / kKb, 'f', 2) + QStringLiteral(" KB");
  return QString::number(bytes) + QStringLiteral(" B");
}

QString FileAttachment::downloadsFolder() {
  return qEnvironmentVariable("HOME") + QStringLiteral("/Downloads");
}

void FileAttachment::onOpenFile() {
  core::fireAndForget(openCopy(_urlOpener, _path, downloadsFolder()), "FileAttachment.onOpenFile");
}

// Only the copy is opened, never the messenger's own file.
QCoro::Task<> FileAttachment::openCopy(platform::UrlOpener& urlOpener, QString path,
                                       QString folder) {
  // Path and folder live in the coroutine's own frame and the tile is not touched, so the tile may
  // be destroyed while the copy runs. The opener is held by reference and must outlive it.
  auto copying = QtConcurrent::run(copyIntoFolder, path, folder);
  const QString copy = co_await copying;
  if (!copy.isEmpty()) urlOpener.openUrl(QUrl::fromLocalFile(copy));
}

QSize FileAttachment::sizeHint() const {
  const QFontMetrics name(nameFont());
  const QFontMetrics size(sizeFont());
  // A name 350 wide above a size 60 wide counts as 200, the same cap paintEvent elides to; a name
  // 30 wide above that size counts as 60.
  const int text = std::max(std::min(name.horizontalAdvance(_fileName), kMaxNameWidth),
                            size.horizontalAdvance(_size));
  return {2 * padding() + kIconSize + kIconGap + text + 1,
          2 * padding() + name.height() + kLineGap + size.height()};
}

void FileAttachment::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  const auto& colors = theme.colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Pressed is tested before hovered, because a tile under a mouse press is hovered too and would
  // otherwise keep the weaker tint.
  const QColor fill = isDown()   ? core::ui::blend(colors.secondary, colors.foreground, 0.14)
                      : _hovered ? core::ui::blend(colors.secondary, colors.foreground, 0.07)
                                 : colors.secondary;
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(rect()), theme.radiusMd(), theme.radiusMd());

  const int x = padding();
  painter.setPen(colors.secondaryForeground);
  painter.setFont(core::BootstrapIcons::app().font(kIconSize));
  painter.drawText(QRect(x, 0, kIconSize, height()), Qt::AlignCenter,
                   core::BootstrapIcons::app().glyph("box-arrow-up-right"));
  const int textX = x + kIconSize + kIconGap;
  const QFontMetrics name(nameFont());
  painter.setFont(nameFont());
  painter.drawText(QRect(textX, padding(), kMaxNameWidth, name.height()), Qt::AlignLeft,
                   name.elidedText(_fileName, Qt::ElideRight, kMaxNameWidth));
  painter.setFont(sizeFont());
  painter.setPen(colors.mutedForeground);
  // This box starts at the text's corner yet is as large as the tile, so it runs past the edges;
  // with top-left alignment only its origin matters.
  painter.drawText(QRect(textX, padding() + name.height() + kLineGap, width(), height()),
                   Qt::AlignLeft | Qt::AlignTop, _size);
}

void FileAttachment::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void FileAttachment::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace lumra::conversation
