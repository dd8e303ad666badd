#pragma once

#include <QString>

namespace lumra::inbox {

// A command's glyph in one of the icon sets the palette draws with.
struct CommandIcon {
  enum class Set {
    bootstrap,         // the UI kit's font, by code point
    material,          // Material icons, filled, by name
    materialOutlined,  // Material icons, outlined, by name
    radix,             // Radix icons, by name
  };

  Set set;
  char32_t codePoint = 0;
  QString name{};

  static CommandIcon bootstrap(char32_t codePoint) { return {Set::bootstrap, codePoint}; }
  static CommandIcon material(QString name) { return {Set::material, 0, std::move(name)}; }
  static CommandIcon materialOutlined(QString name) {
    return {Set::materialOutlined, 0, std::move(name)};
  }
  static CommandIcon radix(QString name) { return {Set::radix, 0, std::move(name)}; }

  bool operator==(const CommandIcon&) const = default;
};

}  // namespace lumra::inbox
