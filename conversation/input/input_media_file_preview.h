#pragma once

#include <QString>

#include "core/ui/card.h"

namespace lumra::conversation {

// A pending file that is no picture: a card with a file icon, its name and its size, read
// from the file system when the card is made (0 for a file gone since it was picked).
class InputMediaFilePreview final : public core::ui::Card {
  Q_OBJECT
 public:
  static constexpr int kMaxNameWidth = 200;

  explicit InputMediaFilePreview(const QString& file, QWidget* parent = nullptr);

  qint64 totalBytes() const { return _totalBytes; }
  // Decimal units with one decimal: "1000 B", "1.0 KB", "1.0 MB".
  static QString sizeText(qint64 bytes);

 private:
  qint64 _totalBytes;
};

}  // namespace lumra::conversation
