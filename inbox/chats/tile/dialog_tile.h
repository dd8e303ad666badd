#pragma once

#include <QDateTime>
#include <QHash>
#include <QPainter>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

#include "core/dialogs/unified_dialog_entity.h"
#include "core/scope/date_patterns.h"
#include "core/ui/app_avatar_widget.h"
#include "core/ui/chats_text_styles.h"
#include "inbox/chats/tile/avatar_images.h"

namespace lumra::inbox {

// How a row is drawn beside its dialog.
struct DialogTileOptions {
  bool selected = false;
  bool hovered = false;
  bool showMessengerIconAlways = false;
  // A compose draft: no initials, a close button.
  bool isCompose = false;
};

// What the second line of a row shows, first match wins.
enum class TilePreviewKind { draftSpan, draftLoading, draftText, span, spanLoading, plain };

struct TilePreview {
  TilePreviewKind kind;
  // Plain text for draftText and plain, Qt rich text for the spans, empty while loading.
  QString text;
};

// Lays out and paints one row of the chat list: avatar with the messenger badge, title with
// the mute icon and the time, the preview or draft line with the unread badge and, for compose
// drafts, a close button. Keeps per dialog what is costly to make again: the time text, the
// avatar picture and the draft's rich text. Rich texts build and pictures decode
// asynchronously; `onRowChanged` names the dialog whose row must be painted again. GUI thread
// only.
class DialogTile {
 public:
  static constexpr int kAvatarSize = 48;
  static constexpr int kPadding = 10;
  static constexpr int kGap = 12;
  static constexpr int kLineGap = 4;
  static constexpr int kCloseButtonSize = 20;
  static constexpr char kDraftLabel[] = "Draft: ";
  static constexpr char kLoading[] = "Loading...";

  DialogTile(core::ui::ChatsTextStyles styles, core::DatePatterns patterns);
  ~DialogTile();
  DialogTile(const DialogTile&) = delete;
  DialogTile& operator=(const DialogTile&) = delete;

  // A row's rich text or picture is ready: every list painting with this tile repaints that
  // dialog's row.
  core::Subscription onRowChanged(std::function<void(const core::UnifiedObjectId&)> listener) {
    return _rowChanged.listen(std::move(listener));
  }
  AvatarImages& avatars() { return _avatars; }

  int height() const;
  void paint(QPainter& painter, const QRect& rect, const core::UnifiedDialogEntity& dialog,
             const DialogTileOptions& options, const QDateTime& now = QDateTime::currentDateTime());
  // Where a compose draft's close button sits in a row at `rect`.
  QRect closeButtonRect(const QRect& rect) const;
  // Where the parts of a row drawn in `rect` go.
  struct Layout {
    QRect avatar, title, preview;
  };
  Layout layout(const QRect& rect) const;

  // The time of the row: the last message's, else the dialog's effective date.
  static std::optional<QDateTime> tileTime(const core::UnifiedDialogEntity& dialog);
  // Cached until the time changes.
  QString timeText(const core::UnifiedDialogEntity& dialog, const QDateTime& now);
  // Starts a rich text that is not built yet.
  TilePreview preview(const core::UnifiedDialogEntity& dialog);

 private:
  struct RowCache;
  RowCache& cacheFor(const core::UnifiedDialogEntity& dialog);
  void paintAvatar(QPainter& painter, const QRect& avatar, const core::UnifiedDialogEntity& dialog,
                   const DialogTileOptions& options);
  void paintTitleRow(QPainter& painter, const QRect& line, const core::UnifiedDialogEntity& dialog,
                     const QDateTime& now);
  void paintPreviewRow(QPainter& painter, const QRect& line,
                       const core::UnifiedDialogEntity& dialog, const DialogTileOptions& options);
  void paintPreviewText(QPainter& painter, const QRect& area, const TilePreview& preview);
  QCoro::Task<> buildDraftSpan(core::UnifiedObjectId dialogId, core::SpanBuilder builder,
                               quint64 generation);
  QCoro::Task<> buildPreviewSpan(core::UnifiedObjectId dialogId,
                                 std::shared_ptr<core::LastMessagePreview> lastMessage);

  core::ui::ChatsTextStyles _styles;
  core::DatePatterns _patterns;
  QHash<QString, std::shared_ptr<RowCache>> _rows;
  core::ListenerList<core::UnifiedObjectId> _rowChanged;
  AvatarImages _avatars;
  core::Subscription _avatarDecoded;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
