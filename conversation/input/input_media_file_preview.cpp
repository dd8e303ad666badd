/*
 * Lays out a card of fixed width policy: an icon on the left, the file's name above its size on
 * the right. Everything is worked out once in the constructor, so a file that changes afterwards
 * keeps the size first shown.
 */
#include "conversation/input/input_media_file_preview.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

#include "core/ui/theme.h"
#include "inbox/command_bar/command_icon_image.h"

namespace lumra::conversation {

namespace {

constexpr int kFileIconSize = 14;
constexpr int kSizeTextPixels = 11;

// File names come from outside: shown as written, never as markup.
QLabel* label(const QString& text, QFont font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  // The palette is changed as a copy and set again, which leaves its other colours as they were.
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, color);
  label->setPalette(colors);
  return label;
}

}  // namespace

// A folder or a missing path is no regular file and counts as 0 bytes.
InputMediaFilePreview::InputMediaFilePreview(const QString& file, QWidget* parent)
    : core::ui::Card(parent), _totalBytes(QFileInfo(file).isFile() ? QFileInfo(file).size() : 0) {
  const auto& theme = core::ui::appTheme();
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  body()->setContentsMargins(8, 4, 8, 4);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  auto* icon = new QLabel(this);
  icon->setPixmap(inbox::commandIconPixmap(inbox::CommandIcon::radix(QStringLiteral("file")),
                                           QSize(kFileIconSize, kFileIconSize),
                                           theme.colors.foreground, devicePixelRatioF()));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  row->addSpacing(8);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  column->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  const QFont nameFont = theme.typography.font(core::ui::TextSize::xs);
  // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole string. For
  // "/tmp/a.txt" the last slash is at 4 and the name starts at 5.
  const QString name = file.mid(file.lastIndexOf('/') + 1);
  // Measured with the same font the label gets, otherwise the cut would not match the 200 pixels
  // allowed. The label holds only the shortened name.
  auto* nameLabel = label(QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, kMaxNameWidth),
                          nameFont, theme.colors.cardForeground, this);
  nameLabel->setObjectName(QStringLiteral("name"));
  column->addWidget(nameLabel);
  QFont sizeFont = nameFont;
  sizeFont.setPixelSize(kSizeTextPixels);
  auto* sizeLabel = label(sizeText(_totalBytes), sizeFont, theme.colors.mutedForeground, this);
  sizeLabel->setObjectName(QStringLiteral("size"));
  column->addWidget(sizeLabel);
  row->addLayout(column);
  row->addSpacing(14);
  body()->addLayout(row);
}

QString InputMediaFilePreview::sizeText(qint64 bytes) {
  // The limits themselves stay in the smaller unit: 1,000,000 bytes give "1000.0 KB" and 1,500,000
  // give "1.5 MB". MB is the largest unit, so 2,500,000,000 bytes read "2500.0 MB".
  if (bytes > 1'000'000) return QString::number(bytes / 1e6, 'f', 1) + QStringLiteral(" MB");
  if (bytes > 1'000) return QString::number(bytes / 1e3, 'f', 1) + QStringLiteral(" KB");
  return QString::number(bytes) + QStringLiteral(" B");
}

}  // namespace lumra::conversation
