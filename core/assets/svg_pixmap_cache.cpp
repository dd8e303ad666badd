/*
 * Finds a rendered drawing by image and colour in a linear search and renders it on a miss.
 */
#include "core/assets/svg_pixmap_cache.h"

#include <algorithm>

namespace lumra::core {

const QPixmap& SvgPixmapCache::pixmap(const SvgGenImage& image, const QColor& color,
                                      qreal devicePixelRatio) {
  if (devicePixelRatio != _devicePixelRatio) {
    _entries.clear();
    _devicePixelRatio = devicePixelRatio;
  }
  const auto found = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& entry) {
    return entry.image == image && entry.color == color;
  });
  if (found != _entries.end()) return found->pixmap;
  // The reference holds only until the next call: a miss may move the entries and a new ratio
  // clears them.
  return _entries.emplace_back(image, color, image.svg(_size, color, devicePixelRatio)).pixmap;
}

}  // namespace lumra::core
