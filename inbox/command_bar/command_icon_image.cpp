/*
 * Turns a command's icon into a pixmap by one of two routes: bootstrap glyphs are painted as text
 * from an icon font, while Radix and Material glyphs are obtained as SVG text and rendered.
 * commandIconPixmap picks the route from the icon's set. The font and the parsed Radix file sit in
 * function-local statics, loaded on first use and shared by later calls.
 */
#include "inbox/command_bar/command_icon_image.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <nlohmann/json.hpp>

#include "core/assets/asset_images.h"
#include "core/assets/bootstrap_icons.h"
#include "core/assets/material_icons.h"
#include "core/assets/node_modules.h"

namespace lumra::inbox {

namespace {

const core::BootstrapIcons& bootstrapIcons() {
  static const core::BootstrapIcons icons = core::BootstrapIcons::load();
  return icons;
}

// The Radix set ships as one JSON file of drawings without their <svg> frame.
QByteArray radixSvg(const QString& name) {
  struct Set {
    QHash<QString, QByteArray> bodies;
    int width = 15;
    int height = 15;
  };
  // If the file cannot be opened or parsed, the set stays empty and the static keeps that result,
  // so later calls do not read the file again.
  static const Set set = [] {
    Set loaded;
    QFile file(QDir(core::nodeModulesFolder())
                   .filePath(QStringLiteral("@iconify-json/radix-icons/icons.json")));
    if (!file.open(QIODevice::ReadOnly)) return loaded;
    // With exceptions turned off, malformed JSON yields a discarded value, which fails the
    // is_object test below.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object()) return loaded;
    loaded.width = json.value("width", 15);
    loaded.height = json.value("height", 15);
    const auto icons = json.value("icons", nlohmann::json::object());
    for (const auto& [key, value] : icons.items())
      if (value.contains("body") && value["body"].is_string()) {
        // The drawings paint in the text colour, which the renderer does not know; any solid
        // colour does, since the colour filter repaints the ink.
        auto body = QByteArray::fromStdString(value["body"].get<std::string>());
        loaded.bodies.insert(QString::fromStdString(key), body.replace("currentColor", "#000"));
      }
    return loaded;
  }();
  // An unknown name gives an empty body; returning before the frame is added keeps the result
  // empty, which is what commandIconPixmap tests for.
  const auto body = set.bodies.value(name);
  if (body.isEmpty()) return {};
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
             "width=\"%1\" height=\"%2\">")
             .arg(set.width)
             .arg(set.height)
             .toUtf8() +
         body + "</svg>";
}

QPixmap glyphPixmap(char32_t codePoint, QSize size, const QColor& color, qreal devicePixelRatio) {
  // Allocated in device pixels but drawn on in logical ones: a 16×16 size at ratio 2 gives 32×32
  // pixels, and setting the ratio before the painter opens lets the 16×16 text rectangle cover
  // them.
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(bootstrapIcons().font(size.height()));
  painter.setPen(color);
  painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
                   core::BootstrapIcons::glyph(codePoint));
  return pixmap;
}

}  // namespace

QPixmap commandIconPixmap(const CommandIcon& icon, QSize size, const QColor& color,
                          qreal devicePixelRatio) {
  if (icon.set == CommandIcon::Set::bootstrap)
    return glyphPixmap(icon.codePoint, size, color, devicePixelRatio);
  const QByteArray svg =
      icon.set == CommandIcon::Set::radix
          ? radixSvg(icon.name)
          : core::materialIconSvg(icon.name, icon.set == CommandIcon::Set::materialOutlined
                                                 ? core::MaterialStyle::outlined
                                                 : core::MaterialStyle::filled);
  if (svg.isEmpty()) return {};
  QSvgRenderer renderer(svg);
  return core::renderSvg(renderer, size, color, devicePixelRatio);
}

}  // namespace lumra::inbox
