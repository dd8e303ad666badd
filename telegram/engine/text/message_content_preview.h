#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/ui/chats_text_styles.h"
#include "telegram/engine/text/preview_span.h"

namespace lumra::telegram {

class FileDownloader;
class MessagesProvider;
class UsersProvider;

// Where previews read what a content only refers to: the account's users, messages and files.
// They must outlive the previews built from them.
struct ContentPreviewSources {
  UsersProvider& users;
  MessagesProvider& messages;
  FileDownloader& files;
};

// The three values every preview piece is drawn with.
struct PreviewStyle {
  QColor iconColor;
  qreal size = 14;
  core::ui::ChatTextStyle style;
};

// An author span, when given; the icon (or `iconSpan` in its place), a 4-wide gap, the text.
PreviewSpan iconWithTextSpan(const QString& text, const QString& icon, const PreviewStyle& style,
                             std::optional<PreviewSpan> authorSpan = std::nullopt,
                             std::optional<PreviewPiece> iconSpan = std::nullopt);
// The author span and `span`; the text alone without `span`.
PreviewSpan spanOrTextSpan(const QString& text, std::optional<PreviewPiece> span,
                           const PreviewStyle& style, const PreviewSpan& authorSpan);

// The user's display name; "Error" when TDLib does not give the user.
QCoro::Task<QString> getUserDisplayName(UsersProvider& users, std::int64_t userId);

struct MessageContentPreview {
  // The rich one-line preview of a TDLib messageContent. Icons and pictures take the style's
  // font size. `author` leads the line where the kind shows one; `quote` (a textQuote) stands
  // in for the text of a reply's quoted part. A failed name or file fetch fails the task.
  static QCoro::Task<PreviewSpan> getPreview(ContentPreviewSources sources, nlohmann::json content,
                                             QColor authorColor, QColor iconColor,
                                             core::ui::ChatTextStyle style,
                                             std::optional<QString> author = std::nullopt,
                                             std::optional<nlohmann::json> quote = std::nullopt);
};

}  // namespace lumra::telegram
