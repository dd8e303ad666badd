#pragma once

#include <QByteArray>
#include <QStringList>
#include <variant>

namespace lumra::core {

// The clipboard holds one or more files (a file drop on the chat page uses the same record).
struct ClipboardFilesData {
  QStringList files;
  bool operator==(const ClipboardFilesData&) const = default;
};

// The clipboard holds an image, as the bytes the clipboard gives.
struct ClipboardImageData {
  QByteArray bytes;
  bool operator==(const ClipboardImageData&) const = default;
};

using ClipboardMediaData = std::variant<ClipboardFilesData, ClipboardImageData>;

}  // namespace lumra::core
