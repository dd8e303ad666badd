/*
 * Loads the icon font and its name table from disk, then draws glyphs by looking a name up as a
 * code point and painting that as text in the font. Either part missing throws, so an instance
 * always has a family and at least one name. `app` shares one instance across the process.
 */
#include "core/assets/bootstrap_icons.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>

#include "core/assets/node_modules.h"
#include "core/errors.h"

namespace lumra::core {

namespace {
QString loadFontFamily(const QDir& folder) {
  for (const char* file : {"fonts/bootstrap-icons.woff2", "fonts/bootstrap-icons.woff"}) {
    const int id = QFontDatabase::addApplicationFont(folder.filePath(QLatin1String(file)));
    // A negative id means Qt could not load this file, so the next format gets its turn.
    if (id < 0) continue;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // The family name comes from the font itself, and `font` must ask for exactly that name.
    if (!families.isEmpty()) return families.first();
  }
  throw NotFoundError("Bootstrap Icons font not found in " + folder.path().toStdString());
}

QHash<QString, char32_t> loadCodePoints(const QDir& folder) {
  QFile file(folder.filePath(QStringLiteral("bootstrap-icons.json")));
  if (!file.open(QIODevice::ReadOnly)) {
    throw NotFoundError("Bootstrap Icons names not found in " + folder.path().toStdString());
  }
  // Text that is not valid JSON yields an empty object, which the check after the loop turns into
  // an error.
  const QJsonObject names = QJsonDocument::fromJson(file.readAll()).object();
  QHash<QString, char32_t> codePoints;
  codePoints.reserve(names.size());
  for (auto it = names.begin(); it != names.end(); ++it) {
    codePoints.insert(it.key(), static_cast<char32_t>(it.value().toInt()));
  }
  if (codePoints.isEmpty()) {
    throw NotFoundError("Bootstrap Icons names unreadable in " + folder.path().toStdString());
  }
  return codePoints;
}
}  // namespace

QString BootstrapIcons::defaultFontFolder() {
  return QDir(nodeModulesFolder()).filePath(QStringLiteral("bootstrap-icons/font"));
}

BootstrapIcons BootstrapIcons::load(const QString& fontFolder) {
  const QDir folder(fontFolder);
  // Names are read first, so a failure there throws before any font has been added to the
  // application.
  auto codePoints = loadCodePoints(folder);
  return BootstrapIcons(loadFontFamily(folder), std::move(codePoints));
}

const BootstrapIcons& BootstrapIcons::app() {
  // If `load` throws, the static stays uninitialised and the next call tries again.
  static const BootstrapIcons icons = load();
  return icons;
}

QFont BootstrapIcons::font(int pixelSize) const {
  QFont font(_family);
  font.setPixelSize(pixelSize);
  return font;
}

std::optional<char32_t> BootstrapIcons::codePoint(const QString& name) const {
  const auto it = _codePoints.constFind(name);
  // Looking up by iterator tells an unknown name from one whose stored value is 0.
  if (it == _codePoints.cend()) return std::nullopt;
  return *it;
}

QString BootstrapIcons::glyph(const QString& name) const {
  const auto point = codePoint(name);
  if (!point) throw NotFoundError("Icon " + name.toStdString() + " not found");
  return glyph(*point);
}

QString BootstrapIcons::glyph(char32_t codePoint) {
  // Code points above U+FFFF become two UTF-16 units, so the text may be longer than one QChar.
  return QString::fromUcs4(&codePoint, 1);
}

QIcon BootstrapIcons::icon(const QString& name, int pixelSize, const QColor& color) const {
  // Looked up before any painting, so an unknown name throws here.
  const QString text = glyph(name);
  // Drawn at twice the size so it stays sharp on high-density screens.
  constexpr qreal kScale = 2;
  QPixmap pixmap(QSize(pixelSize, pixelSize) * kScale);
  // With the ratio set, the painter uses logical units: pixel size 16 gives a 32x32 pixmap, while
  // the font and the rectangle below stay at 16.
  pixmap.setDevicePixelRatio(kScale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font(pixelSize));
  painter.setPen(color);
  painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, text);
  return QIcon(pixmap);
}

}  // namespace lumra::core
