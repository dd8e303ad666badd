#pragma once

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace lumra::telegram {

// TDLib objects that tests put into messages.
inline nlohmann::json userSender(std::int64_t id) {
  return {{"@type", "messageSenderUser"}, {"user_id", id}};
}

inline nlohmann::json textContent(const std::string& text) {
  return {{"@type", "messageText"},
          {"text",
           {{"@type", "formattedText"}, {"text", text}, {"entities", nlohmann::json::array()}}}};
}

// A red picture as TDLib embeds it in media: a small JPEG in base64.
inline nlohmann::json redMinithumbnail() {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "JPG");
  return {{"@type", "minithumbnail"},
          {"width", 8},
          {"height", 8},
          {"data", jpeg.toBase64().toStdString()}};
}

inline bool isRed(const QColor& color) {
  return color.red() > 200 && color.green() < 60 && color.blue() < 60;
}

}  // namespace lumra::telegram
