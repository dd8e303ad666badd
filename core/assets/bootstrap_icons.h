#pragma once

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QString>
#include <optional>

namespace lumra::core {

// The Bootstrap Icons font, which screens draw their glyph icons with. The font is not part
// of the repository: scripts/setup installs the npm package, and the app loads it at start
// from "<node_modules>/bootstrap-icons/font" (see nodeModulesFolder).
class BootstrapIcons {
 public:
  static QString defaultFontFolder();

  // Adds the font (woff2, else woff) to the application's fonts and reads the glyph names
  // from bootstrap-icons.json. Throws NotFoundError when either is missing or unreadable.
  static BootstrapIcons load(const QString& fontFolder = defaultFontFolder());
  // The font from the default folder, loaded on first use and kept for the process.
  static const BootstrapIcons& app();

  const QString& family() const { return _family; }
  QFont font(int pixelSize) const;

  // The code point of a glyph by its name ("gear", "bell-fill"), or nothing.
  std::optional<char32_t> codePoint(const QString& name) const;
  // The text that draws the named glyph in this font; throws NotFoundError for an unknown name.
  QString glyph(const QString& name) const;
  static QString glyph(char32_t codePoint);
  // The named glyph drawn in `color`, for widgets that take an icon; throws like glyph().
  QIcon icon(const QString& name, int pixelSize, const QColor& color) const;

 private:
  BootstrapIcons(QString family, QHash<QString, char32_t> codePoints)
      : _family(std::move(family)), _codePoints(std::move(codePoints)) {}

  QString _family;
  QHash<QString, char32_t> _codePoints;
};

}  // namespace lumra::core
