/*
 * Reads a Material icon's SVG from the node-modules folder and paints it in one colour through
 * `renderSvg`. Nothing is cached here: each call reads and parses the file again.
 */
#include "core/assets/material_icons.h"

#include <QDir>
#include <QFile>
#include <QSvgRenderer>

#include "core/assets/asset_images.h"
#include "core/assets/node_modules.h"

namespace lumra::core {

QByteArray materialIconSvg(const QString& name, MaterialStyle style) {
  const QString folder =
      style == MaterialStyle::outlined ? QStringLiteral("outlined") : QStringLiteral("filled");
  QFile file(
      QDir(nodeModulesFolder())
          .filePath(QStringLiteral("@material-design-icons/svg/%1/%2.svg").arg(folder, name)));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPixmap materialIcon(const QString& name, QSize size, const QColor& color, MaterialStyle style,
                     qreal devicePixelRatio) {
  const QByteArray svg = materialIconSvg(name, style);
  // An unreadable file and an empty one look the same here.
  if (svg.isEmpty()) return {};
  QSvgRenderer renderer(svg);
  return renderSvg(renderer, size, color, devicePixelRatio);
}

}  // namespace lumra::core
