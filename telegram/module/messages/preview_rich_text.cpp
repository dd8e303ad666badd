/*
 * Joins a preview's pieces, in order, into one HTML string for Qt's rich text. Text becomes a
 * styled span, while pictures and icons share one path and end as PNG data inlined in an img tag,
 * so drawing needs no outside resource. A piece whose picture comes out null adds nothing.
 */
#include "telegram/module/messages/preview_rich_text.h"

#include <QGuiApplication>

#include "core/assets/material_icons.h"
#include "core/utils/png_writing.h"

namespace lumra::telegram {

namespace {

// Opaque red in an upright font whose weight is 700 gives
// `color:#ffff0000;font-weight:700;font-style:normal`; HexArgb puts the alpha digits first.
QString styleCss(const core::ui::ChatTextStyle& style) {
  return QStringLiteral("color:%1;font-weight:%2;font-style:%3")
      .arg(style.color.name(QColor::HexArgb), QString::number(style.font.weight()),
           style.font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

// `image` drawn `size` wide and high; a piece centred on the line sits on its middle.
QString imageHtml(const QImage& image, qreal size, PreviewPiece::Alignment alignment) {
  const QByteArray png = core::pngBytes(image);
  // The rounded side serves as both width and height: 13.6 gives a 14 by 14 box, whatever the
  // shape of the picture.
  const auto side = QString::number(qRound(size));
  const auto align = alignment == PreviewPiece::Alignment::middle
                         ? QStringLiteral(" align=\"middle\"")
                         : QString();
  return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\"%3>")
      .arg(QString::fromLatin1(png.toBase64()), side, align);
}

// The named icon at the screen's pixel ratio, so it stays sharp where pixels are dense.
QImage iconImage(const PreviewPiece& piece) {
  const int side = qRound(piece.size);
  return core::materialIcon(piece.text, QSize(side, side), piece.color, core::MaterialStyle::filled,
                            qGuiApp->devicePixelRatio())
      .toImage();
}

}  // namespace

core::RichTextSpan toRichText(const PreviewSpan& span) {
  QString html;
  for (const PreviewPiece& piece : span.children) {
    switch (piece.kind) {
      case PreviewPiece::Kind::text:
        // Both values go in through one `arg` call, so message text that happens to contain "%1"
        // comes through unchanged.
        html += QStringLiteral("<span style=\"%1\">%2</span>")
                    .arg(styleCss(piece.style), piece.text.toHtmlEscaped());
        break;
      case PreviewPiece::Kind::emoji:
        html += piece.text.toHtmlEscaped();
        break;
      case PreviewPiece::Kind::image:
        if (!piece.image.isNull()) html += imageHtml(piece.image, piece.size, piece.alignment);
        break;
      case PreviewPiece::Kind::icon:
        if (const QImage icon = iconImage(piece); !icon.isNull())
          html += imageHtml(icon, piece.size, piece.alignment);
        break;
      case PreviewPiece::Kind::gap:
        // An ordinary space next to other white space would be collapsed by HTML rules; this one
        // is kept.
        html += QStringLiteral("&nbsp;");
        break;
    }
  }
  return {html};
}

}  // namespace lumra::telegram
