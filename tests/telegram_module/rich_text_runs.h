#pragma once

#include <QColorSpace>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>
#include <vector>

namespace lumra::testing {

// One run of a rich text as Qt lays it out: a run of text, or a picture with its size on the
// line and its alignment.
struct RichTextRun {
  QString text;
  QImage image;
  QSize size;
  QTextCharFormat::VerticalAlignment alignment = QTextCharFormat::AlignNormal;

  bool isImage() const { return !image.isNull(); }
};

// The runs of `html` in reading order, pictures decoded as the text document reads them.
inline std::vector<RichTextRun> richTextRuns(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  std::vector<RichTextRun> runs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) {
        runs.push_back({fragment.text()});
        continue;
      }
      const QTextImageFormat format = fragment.charFormat().toImageFormat();
      const QVariant data = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
      // The document keeps a picture it has read as a pixmap. A picture's file may name its
      // colours sRGB, as Qt's pictures are without saying so: only the pixels are drawn.
      QImage image = data.value<QPixmap>().toImage();
      image.setColorSpace(QColorSpace());
      runs.push_back({{},
                        image,
                        QSize(qRound(format.width()), qRound(format.height())),
                        format.verticalAlignment()});
    }
  }
  return runs;
}

// The quoted content inside a quote box: its label that draws rich text, null when there is none.
inline QLabel* richQuoteText(QWidget& box) {
  for (auto* label : box.findChildren<QLabel*>())
    if (label->textFormat() == Qt::RichText) return label;
  return nullptr;
}

}  // namespace lumra::testing
