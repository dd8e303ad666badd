#pragma once

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace lumra::core {

enum class MaterialStyle { filled, outlined };

// The drawing of a Material icon by its published name, from the npm package under the
// node-modules folder; empty when the set has no such icon.
QByteArray materialIconSvg(const QString& name, MaterialStyle style = MaterialStyle::filled);

// The icon fitted in `size`, painted in `color`; null when the set has no such icon.
QPixmap materialIcon(const QString& name, QSize size, const QColor& color,
                     MaterialStyle style = MaterialStyle::filled, qreal devicePixelRatio = 1.0);

}  // namespace lumra::core
