#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>
#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "telegram/engine/text/formatted_text_style.h"

class QTextCursor;

namespace lumra::platform {
class UrlOpener;
}

namespace lumra::telegram {

class StickersProvider;

// One piece of a rich text: text in a character format, or a custom emoji drawn as an image
// of `emojiSize` square. A tappable piece carries its target as the format's anchor.
struct InlineSpan {
  QString text;
  QTextCharFormat format;
  // Proportional line height in percent for the piece's lines; 0 keeps the document's.
  qreal lineHeight = 0;
  std::optional<std::int64_t> customEmojiId;
  int emojiSize = 0;

  std::optional<QUrl> tapTarget() const;
};

// Where custom emoji pictures come from: the sticker of an id (the account's
// StickersProvider::getCustomEmoji) and the picture of a sticker at a size.
struct CustomEmojiSource {
  std::function<QCoro::Task<std::optional<nlohmann::json>>(std::int64_t)> findSticker;
  std::function<QCoro::Task<QImage>(nlohmann::json sticker, int size)> drawSticker;

  // Stickers looked up through the account's provider, which must outlive the source.
  static CustomEmojiSource fromStickers(
      StickersProvider& stickers,
      std::function<QCoro::Task<QImage>(nlohmann::json sticker, int size)> drawSticker);
};

// A whole formatted text as pieces in text order.
struct TextSpan {
  QList<InlineSpan> children;

  // Writes the pieces at the cursor. Custom emoji take their box at once and show their
  // picture once `emoji` has it; one that cannot be found leaves its box empty.
  void insertInto(QTextCursor& cursor, const CustomEmojiSource& emoji) const;
};

// One segment of a formatted text: its UTF-16 code units, where it starts in the whole text
// and the entity types covering it, in the order they were applied. The type list is shared
// between segments split from one another and never changed in place.
struct FormattedTextEntity {
  QString codeUnits;
  int offset = 0;
  QList<nlohmann::json> types;

  QList<InlineSpan> getSpan(const FormattedTextStyle& style) const;
};

struct FormattedTextSpans {
  // The segments of a TDLib formattedText, cut at every entity boundary.
  static QList<FormattedTextEntity> segments(const nlohmann::json& formattedText);
  static TextSpan toSpan(const nlohmann::json& formattedText, const FormattedTextStyle& style);
  // Opens a tapped anchor; an address outside the allowed schemes or not a valid URI opens
  // nothing.
  static void openTapTarget(const QString& href, platform::UrlOpener& opener);
};

}  // namespace lumra::telegram
