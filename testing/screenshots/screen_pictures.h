#pragma once

#include <QImage>
#include <QSize>

namespace lumra::testing {

// A landscape of sky, hills and sun, so pictures look like pictures.
QImage landscape(QSize size);
// Head and shoulders on a `background`, so avatars look like photos of people.
QImage portrait(QSize size, QColor background);

}  // namespace lumra::testing
