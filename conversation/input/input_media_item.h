#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace lumra::conversation {

// A local file picked, dropped or pasted to go with the next message.
struct InputMediaFile {
  QString path;
  bool operator==(const InputMediaFile&) const = default;
};

// Picture bytes pasted from the clipboard to go with the next message.
struct InputMediaImage {
  QByteArray bytes;
  bool operator==(const InputMediaImage&) const = default;
};

// An attachment waiting to be sent.
using InputMediaItem = std::variant<InputMediaFile, InputMediaImage>;

}  // namespace lumra::conversation
