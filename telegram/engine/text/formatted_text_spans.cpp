/*
 * Turns a TDLib formattedText into styled pieces and writes them into a QTextDocument. `segments`
 * cuts the text at entity boundaries, `getSpan` turns each segment into one or more pieces by
 * applying its entity types in order, and `toSpan` joins them. `insertInto` then writes the pieces
 * at a cursor and starts loading custom emoji, whose pictures reach the document later under a
 * resource name made from their id. A tap comes back as the anchor's address through
 * `openTapTarget`.
 */
#include "telegram/engine/text/formatted_text_spans.h"

#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <algorithm>
#include <stdexcept>

#include "core/fire_and_forget.h"
#include "platform/url_opener/url_opener.h"
#include "telegram/engine/l.h"
#include "telegram/engine/providers/entity_providers.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/preview_span.h"
#include "telegram/engine/text/tap_target.h"

namespace lumra::telegram {

using nlohmann::json;

namespace {

// Stands in for a segment whose code units do not decode.
const QString kInvalidText = QStringLiteral("[Invalid text entity]");

bool isQuote(const json& type) {
  return td::typeIsOneOf(type, {"textEntityTypeBlockQuote", "textEntityTypeExpandableBlockQuote"});
}

// The segment's code units as text; a lone surrogate (an entity boundary cut a pair) fails.
std::optional<QString> decodeUtf16(const QString& units) {
  for (qsizetype i = 0; i < units.size(); ++i) {
    const QChar unit = units[i];
    if (unit.isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate()) {
      // Steps over the low half of a valid pair, which the next round would otherwise report as
      // unpaired.
      ++i;
    } else if (unit.isSurrogate()) {
      L::e("FormattedTextEntity UTF-16 conversion failed",
           std::make_exception_ptr(std::runtime_error(
               "unpaired surrogate at code unit " + std::to_string(i))));
      return std::nullopt;
    }
  }
  return units;
}

// Takes the place of a strikethrough set by an earlier type. Without a colour the property is
// cleared, so that a link's line colour does not linger under a later plain underline.
void underline(QTextCharFormat& format, const std::optional<QColor>& color) {
  format.setFontStrikeOut(false);
  format.setFontUnderline(true);
  if (color)
    format.setUnderlineColor(*color);
  else
    format.clearProperty(QTextFormat::TextUnderlineColor);
}

// Changes the format for one entity type on top of those applied before it, so the later type wins
// where two set the same property: bold then code ends at weight 500, code then bold at 700. Types
// not named here, custom emoji among them, leave the format as it is.
void applyType(QTextCharFormat& format, qreal& lineHeight, const json& type, const QString& text,
               const FormattedTextStyle& style) {
  if (td::typeIsOneOf(type, {"textEntityTypeUrl", "textEntityTypeEmailAddress",
                             "textEntityTypePhoneNumber", "textEntityTypeBankCardNumber",
                             "textEntityTypeBotCommand", "textEntityTypeTextUrl",
                             "textEntityTypeMediaTimestamp"})) {
    // A link whose target is refused reads as plain text.
    if (isTappableType(type) && !tapTargetOf(type, text)) return;
    format.setForeground(style.linkColor);
    underline(format, style.linkColor);
  } else if (td::typeIsOneOf(type, {"textEntityTypeMention", "textEntityTypeMentionName",
                                    "textEntityTypeHashtag"})) {
    format.setForeground(style.linkColor);
  } else if (isQuote(type)) {
    format.setForeground(style.quoteTextColor);
    format.setBackground(style.quoteBackgroundColor);
    // In percent, applied to the paragraph by `insertText`.
    lineHeight = 140;
  } else if (td::typeIsOneOf(type, {"textEntityTypePre", "textEntityTypeCode",
                                    "textEntityTypePreCode"})) {
    format.setFontFamilies(QStringList{"Roboto Mono"});
    format.setFontWeight(500);
  } else if (td::typeOf(type) == "textEntityTypeStrikethrough") {
    // Underline and strikethrough replace each other; a segment with both shows the one applied
    // last.
    format.setFontUnderline(false);
    format.setFontStrikeOut(true);
  } else if (td::typeOf(type) == "textEntityTypeUnderline") {
    underline(format, std::nullopt);
  } else if (td::typeOf(type) == "textEntityTypeItalic") {
    format.setFontItalic(true);
  } else if (td::typeOf(type) == "textEntityTypeBold") {
    format.setFontWeight(700);
  }
}

// The key that joins an image in the text to its picture: `getSpan` names the image with it and
// `showCustomEmoji` stores the picture under it, so both must use this function.
QString emojiResourceName(std::int64_t id) {
  return QStringLiteral("custom-emoji:%1").arg(id);
}

// Runs on after `insertInto` has returned, so it takes the source by value and watches the
// document through a QPointer.
QCoro::Task<> showCustomEmoji(QPointer<QTextDocument> document, std::int64_t id, int size,
                              CustomEmojiSource source) {
  auto finding = source.findSticker(id);
  const auto sticker = co_await finding;
  // The document may have been destroyed during the wait, so it is checked after each co_await
  // before use.
  if (!sticker || !document) co_return;
  auto drawing = source.drawSticker(*sticker, size);
  const QImage image = co_await drawing;
  if (!document || image.isNull()) co_return;
  document->addResource(QTextDocument::ImageResource, QUrl(emojiResourceName(id)), image);
  // The image was already laid out without its picture; marking the whole document dirty makes it
  // lay out and draw again.
  document->markContentsDirty(0, document->characterCount());
}

}  // namespace

// The lookup captures a bare pointer to the provider and does not keep it alive.
CustomEmojiSource CustomEmojiSource::fromStickers(
    StickersProvider& stickers,
    std::function<QCoro::Task<QImage>(json sticker, int size)> drawSticker) {
  return {[provider = &stickers](std::int64_t id) { return provider->getCustomEmoji(id); },
          std::move(drawSticker)};
}

// Reads back the anchor that `getSpan` set; a piece without one has no target.
std::optional<QUrl> InlineSpan::tapTarget() const {
  if (!format.isAnchor()) return std::nullopt;
  return QUrl(format.anchorHref());
}

QList<InlineSpan> FormattedTextEntity::getSpan(const FormattedTextStyle& style) const {
  // From here on the replacement text is handled like any other: it gets the segment's styles and
  // is what tap targets are worked out from.
  QString text = decodeUtf16(codeUnits).value_or(kInvalidText);
  QTextCharFormat format;
  format.setFont(style.textStyle.font);
  format.setForeground(style.textStyle.color);
  qreal lineHeight = 0;
  for (const auto& type : types) applyType(format, lineHeight, type, text, style);

  // A custom emoji wins over everything else in its segment: the function returns here with a
  // single image piece, without an anchor or a quote's line breaks.
  const auto emoji = std::find_if(types.begin(), types.end(), [](const json& type) {
    return td::typeOf(type) == "textEntityTypeCustomEmoji";
  });
  if (emoji != types.end()) {
    const std::int64_t id = td::int64Field(*emoji, "custom_emoji_id");
    const int size = qRound(fontSizeOf(style.textStyle.font));
    QTextImageFormat image;
    // Carries over the character properties gathered so far, such as a quote's background. The
    // image's own properties are set afterwards so that they prevail.
    image.merge(format);
    image.setName(emojiResourceName(id));
    image.setWidth(size);
    image.setHeight(size);
    image.setVerticalAlignment(QTextCharFormat::AlignBottom);
    return {InlineSpan{QString(QChar::ObjectReplacementCharacter), image, lineHeight, id, size}};
  }

  // Searched from the back, so the tappable type applied last gives the target. If that target is
  // refused, no earlier type is tried.
  const auto tappable = std::find_if(types.rbegin(), types.rend(), isTappableType);
  if (tappable != types.rend()) {
    if (const auto target = tapTargetOf(*tappable, text)) {
      format.setAnchor(true);
      format.setAnchorHref(QString::fromUtf8(target->toEncoded()));
    }
  }
  const bool quote = std::any_of(types.begin(), types.end(), isQuote);
  if (!quote) return {InlineSpan{text, format, lineHeight}};
  // The pieces around a quote share its look but not its link, so only the quoted text can be
  // tapped. A quoted Hi becomes three pieces: a line break with three tabs, the text with a space
  // and a quotation mark after it, and a line break.
  QTextCharFormat plain = format;
  plain.setAnchor(false);
  plain.clearProperty(QTextFormat::AnchorHref);
  return {InlineSpan{"\n\t\t\t", plain, lineHeight}, InlineSpan{text + " \"", format, lineHeight},
          InlineSpan{"\n", plain, lineHeight}};
}

// Starts with one segment for the whole text and, for each entity, cuts at its start and end and
// adds its type to the segments between. With "hello world", bold at 0 length 5 and italic at 3
// length 8, bold cuts at 5 and italic at 3, leaving "hel" bold, "lo" bold and italic, " world"
// italic. Offsets count UTF-16 units, as QString does. Segments stay sorted, adjoining and
// non-empty.
QList<FormattedTextEntity> FormattedTextSpans::segments(const json& formattedText) {
  const QString text = QString::fromStdString(formattedText.value("text", ""));
  if (text.isEmpty()) return {};
  QList<FormattedTextEntity> segments{{text, 0, {}}};
  // Cuts a segment at `at`, a position in the whole text, and gives the tail the same types.
  // `segment` must not be used after the insert, which may move the list's elements.
  const auto split = [&](qsizetype index, int at) {
    auto& segment = segments[index];
    FormattedTextEntity tail{segment.codeUnits.mid(at - segment.offset), at, segment.types};
    segment.codeUnits.truncate(at - segment.offset);
    segments.insert(index + 1, std::move(tail));
  };
  const auto entities = formattedText.value("entities", json::array());
  for (const auto& entity : entities) {
    // Ranges past the text are cut to it rather than trusted.
    const int start = std::max<std::int64_t>(0, td::int64Field(entity, "offset"));
    const int end = std::min<std::int64_t>(text.size(), start + td::int64Field(entity, "length"));
    // Drops ranges that are empty, negative or past the end, which would otherwise cut empty
    // segments. An entity that is not an object reads as 0 and 0 and stops here too, before
    // `value` below would throw on it.
    if (start >= end) continue;
    const json type = entity.value("type", json::object());
    // Finds the last segment that starts at or before the entity.
    qsizetype i = 0;
    while (i + 1 < segments.size() && segments[i + 1].offset <= start) ++i;
    // The index moves on to the tail, which begins exactly at `start`; the part before it stays
    // untouched.
    if (segments[i].offset < start) split(i++, start);
    for (; i < segments.size() && segments[i].offset < end; ++i) {
      // Only the last covered segment can reach past the end; its tail then starts at `end`, which
      // stops the loop.
      if (segments[i].offset + segments[i].codeUnits.size() > end) split(i, end);
      // A new list, so that segments sharing the old one keep it.
      auto types = segments[i].types;
      types.append(type);
      segments[i].types = std::move(types);
    }
  }
  return segments;
}

// A quote segment adds three pieces, so the children can outnumber the segments.
TextSpan FormattedTextSpans::toSpan(const json& formattedText, const FormattedTextStyle& style) {
  TextSpan span;
  for (const auto& segment : segments(formattedText)) span.children.append(segment.getSpan(style));
  return span;
}

// The address arrives as a bare string, so it is parsed strictly and checked here again, whatever
// `getSpan` allowed.
void FormattedTextSpans::openTapTarget(const QString& href, platform::UrlOpener& opener) {
  const QUrl url(href, QUrl::StrictMode);
  if (isAllowedTapTarget(url)) opener.openUrl(url);
}

namespace {

// A piece's line height holds for the paragraphs its own text stands in; a line break starts a
// paragraph of the document's height, so a quote's height never reaches its neighbours.
void insertText(QTextCursor& cursor, const InlineSpan& piece) {
  // A quote shows why each step is here. Its first piece splits into an empty line and three tabs:
  // the empty line is skipped, a new paragraph starts and the tabs give it the line height. The
  // text joins that paragraph. The closing line break gives two empty lines, which only start a
  // paragraph without that height.
  const QStringList lines = piece.text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      // A new block would take over the current paragraph's format, so the line height is removed
      // from a copy of it first.
      QTextBlockFormat next = cursor.blockFormat();
      next.clearProperty(QTextFormat::LineHeight);
      next.clearProperty(QTextFormat::LineHeightType);
      cursor.insertBlock(next, piece.format);
    }
    // An empty line must not set a line height, or a quote's closing break would pass it on to the
    // text that follows.
    if (lines[i].isEmpty()) continue;
    if (piece.lineHeight > 0) {
      // Holds nothing but the line height, so the merge leaves the paragraph's other settings
      // alone.
      QTextBlockFormat block;
      block.setLineHeight(piece.lineHeight, QTextBlockFormat::ProportionalHeight);
      cursor.mergeBlockFormat(block);
    }
    cursor.insertText(lines[i], piece.format);
  }
}

}  // namespace

void TextSpan::insertInto(QTextCursor& cursor, const CustomEmojiSource& emoji) const {
  for (const auto& child : children) {
    if (child.customEmojiId) {
      cursor.insertImage(child.format.toImageFormat());
      // Not awaited: the remaining pieces are written at once and the picture follows when it is
      // ready.
      core::fireAndForget(
          showCustomEmoji(cursor.document(), *child.customEmojiId, child.emojiSize, emoji),
          "custom emoji");
    } else {
      insertText(cursor, child);
    }
  }
}

}  // namespace lumra::telegram
