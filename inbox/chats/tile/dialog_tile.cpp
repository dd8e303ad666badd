#include "inbox/chats/tile/dialog_tile.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <vector>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/skeleton.h"
#include "inbox/chats/tile/dialog_time_text.h"
#include "inbox/chats/tile/messenger_icon.h"
#include "inbox/chats/tile/unread_badge.h"

namespace lumra::inbox {

namespace {

constexpr int kPreviewLines = 2;
constexpr int kMuteIconSize = 14;
constexpr qreal kHighlightRing = 2;
constexpr int kBadgeCircle = 18;
constexpr int kSpacing = 6;
constexpr qreal kCloseIconScale = 0.75;
constexpr int kIconButtonGlyph = 16;

using core::ui::appTheme;
using core::ui::Skeleton;

QFont draftLabelFont(const core::ui::ChatsTextStyles& styles) {
  QFont font = styles.dialogTile().messageAuthor.font;
  font.setWeight(QFont::Medium);
  return font;
}

QString draftLabelHtml() {
  return QStringLiteral("<span style=\"color:%1; font-weight:500\">%2</span>")
      .arg(appTheme().colors.destructive.name(QColor::HexArgb), DialogTile::kDraftLabel);
}

// Up to `maxLines` lines of `text`; the last one shown ends in an ellipsis when text is left.
void paintLines(QPainter& painter, const QRect& area, QString text,
                const QList<QTextLayout::FormatRange>& formats, const QFont& font,
                const QColor& color, int maxLines) {
  text.replace('\n', QChar::LineSeparator);
  QTextLayout layout(text, font);
  layout.setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<QTextLine> lines;
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(area.width());
    line.setPosition(QPointF(0, y));
    y += line.height();
    lines.push_back(line);
  }
  layout.endLayout();
  painter.save();
  painter.setPen(color);
  if (lines.size() <= static_cast<std::size_t>(maxLines)) {
    layout.draw(&painter, area.topLeft());
  } else {
    for (int i = 0; i < maxLines - 1; ++i) lines[i].draw(&painter, area.topLeft());
    const QTextLine& last = lines[maxLines - 1];
    const QFontMetrics metrics(font);
    const QString rest = text.mid(last.textStart()).replace(QChar::LineSeparator, ' ');
    painter.setFont(font);
    painter.drawText(QRectF(area.left(), area.top() + last.y(), area.width(), last.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(rest, Qt::ElideRight, area.width()));
  }
  painter.restore();
}

void paintHtml(QPainter& painter, const QRect& area, const QString& html, const QFont& font,
               const QColor& color) {
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(font);
  document.setHtml(html);
  document.setTextWidth(area.width());
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, color);
  context.clip = QRectF(0, 0, area.width(), area.height());
  painter.save();
  painter.translate(area.topLeft());
  painter.setClipRect(context.clip);
  document.documentLayout()->draw(&painter, context);
  painter.restore();
}

void paintSkeleton(QPainter& painter, const QRect& line, const QFont& font) {
  const QFontMetrics metrics(font);
  Skeleton::paint(painter,
                  QRectF(line.left(), line.top() + 2,
                         metrics.horizontalAdvance(DialogTile::kLoading), metrics.height() - 4),
                  0);
}

}  // namespace

struct DialogTile::RowCache {
  std::optional<core::UnifiedObjectId> dialogId;
  bool hasTimeText = false;
  std::optional<QDateTime> time;
  QString timeText;

  // The photo's file; the decoded picture stays in the tile's bounded cache, not in the row.
  std::optional<QString> avatarImage;
  QString avatarName;
  bool avatarGroup = false;
  core::ui::AvatarChildPainter avatarChild;

  // The draft whose rich text is built or being built, by its text and time.
  std::optional<std::pair<QString, std::optional<QDateTime>>> draftKey;
  quint64 draftGeneration = 0;
  std::optional<core::RichTextSpan> draftSpan;

  const core::LastMessagePreview* previewBuilding = nullptr;
  const core::LastMessagePreview* previewFailed = nullptr;
};

DialogTile::DialogTile(core::ui::ChatsTextStyles styles, core::DatePatterns patterns)
    : _styles(std::move(styles)), _patterns(std::move(patterns)) {
  _avatarDecoded = _avatars.onDecoded([this](const QString& path) {
    std::vector<core::UnifiedObjectId> showing;
    for (const auto& row : std::as_const(_rows))
      if (row->avatarImage == path && row->dialogId) showing.push_back(*row->dialogId);
    for (const auto& dialogId : showing) _rowChanged.call(dialogId);
  });
}

DialogTile::~DialogTile() = default;

int DialogTile::height() const {
  const auto& tile = _styles.dialogTile();
  const int text = QFontMetrics(tile.title.font).height() + kLineGap +
                   kPreviewLines * QFontMetrics(tile.message.font).lineSpacing();
  return 2 * kPadding + qMax(kAvatarSize, text);
}

DialogTile::Layout DialogTile::layout(const QRect& rect) const {
  const auto& tile = _styles.dialogTile();
  const QRect content = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const int titleHeight = QFontMetrics(tile.title.font).height();
  const int previewHeight = kPreviewLines * QFontMetrics(tile.message.font).lineSpacing();
  const int textHeight = titleHeight + kLineGap + previewHeight;
  const QRect avatar(content.left(), content.top() + (content.height() - kAvatarSize) / 2,
                     kAvatarSize, kAvatarSize);
  const int left = avatar.right() + 1 + kGap;
  const int top = content.top() + (content.height() - textHeight) / 2;
  const int width = content.right() + 1 - left;
  return {avatar, QRect(left, top, width, titleHeight),
          QRect(left, top + titleHeight + kLineGap, width, previewHeight)};
}

QRect DialogTile::closeButtonRect(const QRect& rect) const {
  const QRect preview = layout(rect).preview;
  return QRect(preview.right() + 1 - kCloseButtonSize, preview.center().y() - kCloseButtonSize / 2,
               kCloseButtonSize, kCloseButtonSize);
}

DialogTile::RowCache& DialogTile::cacheFor(const core::UnifiedDialogEntity& dialog) {
  auto& row = _rows[dialog.id().value()];
  if (!row) {
    row = std::make_shared<RowCache>();
    row->dialogId = dialog.id();
  }
  return *row;
}

std::optional<QDateTime> DialogTile::tileTime(const core::UnifiedDialogEntity& dialog) {
  if (const auto& preview = dialog.lastMessagePreview(); preview && preview->date().isValid())
    return preview->date();
  return dialog.date();
}

QString DialogTile::timeText(const core::UnifiedDialogEntity& dialog, const QDateTime& now) {
  auto& row = cacheFor(dialog);
  const auto time = tileTime(dialog);
  if (!row.hasTimeText || row.time != time) {
    row.time = time;
    row.timeText = dialogTimeText(time, now, _patterns);
    row.hasTimeText = true;
  }
  return row.timeText;
}

TilePreview DialogTile::preview(const core::UnifiedDialogEntity& dialog) {
  auto& row = cacheFor(dialog);
  const auto draft = dialog.draft();
  if (draft && draft->spanBuilder) {
    std::pair key{draft->text, draft->date};
    if (row.draftKey != key) {
      row.draftKey = std::move(key);
      row.draftSpan.reset();
      buildDraftSpan(dialog.id(), draft->spanBuilder, ++row.draftGeneration);
    }
    if (row.draftSpan) return {TilePreviewKind::draftSpan, row.draftSpan->html};
    return {TilePreviewKind::draftLoading, {}};
  }
  if (draft && !draft->text.isEmpty()) return {TilePreviewKind::draftText, draft->text};
  const auto& lastMessage = dialog.lastMessagePreview();
  if (!lastMessage) return {TilePreviewKind::plain, {}};
  if (lastMessage->cachedSpan()) return {TilePreviewKind::span, lastMessage->cachedSpan()->html};
  if (lastMessage->hasSpanBuilder() && row.previewFailed != lastMessage.get()) {
    if (row.previewBuilding != lastMessage.get()) {
      row.previewBuilding = lastMessage.get();
      buildPreviewSpan(dialog.id(), lastMessage);
    }
    // A builder that answered at once has filled the preview's cache by now.
    if (lastMessage->cachedSpan()) return {TilePreviewKind::span, lastMessage->cachedSpan()->html};
    return {TilePreviewKind::spanLoading, {}};
  }
  return {TilePreviewKind::plain, lastMessage->messageText()};
}

QCoro::Task<> DialogTile::buildDraftSpan(core::UnifiedObjectId dialogId, core::SpanBuilder builder,
                                         quint64 generation) {
  const std::weak_ptr<const bool> alive = _alive;
  std::optional<core::RichTextSpan> span;
  try {
    span = co_await builder(_styles);
  } catch (...) {
    // The draft's plain text stands in below.
  }
  if (alive.expired()) co_return;
  const auto row = _rows.value(dialogId.value());
  if (!row || row->draftGeneration != generation) co_return;
  row->draftSpan = span.value_or(core::RichTextSpan{row->draftKey->first.toHtmlEscaped()});
  _rowChanged.call(dialogId);
}

QCoro::Task<> DialogTile::buildPreviewSpan(core::UnifiedObjectId dialogId,
                                           std::shared_ptr<core::LastMessagePreview> lastMessage) {
  const std::weak_ptr<const bool> alive = _alive;
  bool failed = false;
  try {
    co_await lastMessage->getMessageSpan(_styles);
  } catch (...) {
    failed = true;
  }
  if (alive.expired()) co_return;
  if (const auto row = _rows.value(dialogId.value());
      row && row->previewBuilding == lastMessage.get()) {
    row->previewBuilding = nullptr;
    if (failed) row->previewFailed = lastMessage.get();
  }
  _rowChanged.call(dialogId);
}

void DialogTile::paint(QPainter& painter, const QRect& rect,
                       const core::UnifiedDialogEntity& dialog, const DialogTileOptions& options,
                       const QDateTime& now) {
  const auto& theme = appTheme();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (options.selected || options.hovered) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(options.selected ? theme.colors.secondary : theme.colors.accent);
    painter.drawRoundedRect(QRectF(rect), theme.radiusMd(), theme.radiusMd());
  }
  const Layout parts = layout(rect);
  paintAvatar(painter, parts.avatar, dialog, options);
  paintTitleRow(painter, parts.title, dialog, now);
  paintPreviewRow(painter, parts.preview, dialog, options);
  if (options.isCompose) {
    const QRect close = closeButtonRect(rect);
    QFont font = core::BootstrapIcons::app().font(qRound(kIconButtonGlyph * kCloseIconScale));
    painter.setFont(font);
    painter.setPen(theme.colors.mutedForeground);
    painter.drawText(close, Qt::AlignCenter, core::BootstrapIcons::app().glyph("x-lg"));
  }
  painter.restore();
}

void DialogTile::paintAvatar(QPainter& painter, const QRect& avatar,
                             const core::UnifiedDialogEntity& dialog,
                             const DialogTileOptions& options) {
  auto& row = cacheFor(dialog);
  const auto& info = dialog.primaryInfo();
  std::optional<QString> image;
  if (const auto picture = info->avatar()) image = picture->imageProvider;
  const QString name = options.isCompose ? QString() : info->title().value_or(QString());
  const bool group = info->isGroup();
  if (!row.avatarChild || row.avatarName != name || row.avatarGroup != group) {
    row.avatarChild = group ? core::ui::groupAvatarChild() : core::ui::personalAvatarChild(name);
    row.avatarName = name;
    row.avatarGroup = group;
  }
  // On a highlighted row the avatar's fill is the highlight's colour: a ring in the page's
  // colour keeps its circle apart.
  if (options.selected || options.hovered) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appTheme().colors.background);
    painter.drawEllipse(QRectF(avatar).adjusted(-kHighlightRing, -kHighlightRing, kHighlightRing,
                                                kHighlightRing));
    painter.restore();
  }
  row.avatarImage = image;
  if (image) {
    // Decoded at the drawn size, once; a plain circle until then.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto decoded = _avatars.image(*image, qCeil(avatar.width() * ratio));
    core::ui::AvatarPicture(decoded.value_or(QImage()), row.avatarChild)
        .paint(painter, QRectF(avatar));
  } else {
    core::ui::AvatarPicture(std::nullopt, row.avatarChild).paint(painter, QRectF(avatar));
  }

  if (options.selected || options.hovered || options.showMessengerIconAlways) {
    const QRectF badge(avatar.right() + 3 - kBadgeCircle, avatar.bottom() + 3 - kBadgeCircle,
                       kBadgeCircle, kBadgeCircle);
    MessengerIcon::paint(painter, badge, dialog.messengerId());
  }
}

void DialogTile::paintTitleRow(QPainter& painter, const QRect& line,
                               const core::UnifiedDialogEntity& dialog, const QDateTime& now) {
  const auto& theme = appTheme();
  const auto& style = _styles.dialogTile().title;
  const QString time = timeText(dialog, now);
  QFont timeFont = theme.typography.font(core::ui::TextSize::xs);
  const int timeWidth = time.isEmpty() ? 0 : QFontMetrics(timeFont).horizontalAdvance(time);
  const bool muted = dialog.isMuted();
  const int muteWidth = muted ? kMuteIconSize + kSpacing : 0;
  const int titleSpace = line.width() - timeWidth - (timeWidth ? kSpacing : 0) - muteWidth;

  int titleWidth = 0;
  if (const auto title = dialog.primaryInfo()->title()) {
    const QFontMetrics metrics(style.font);
    const QString shown = metrics.elidedText(*title, Qt::ElideRight, titleSpace);
    titleWidth = metrics.horizontalAdvance(shown);
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(QRect(line.left(), line.top(), titleSpace, line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
  } else {
    paintSkeleton(painter, line, style.font);
    titleWidth = QFontMetrics(style.font).horizontalAdvance(kLoading);
  }
  if (muted) {
    painter.setFont(core::BootstrapIcons::app().font(kMuteIconSize));
    painter.setPen(theme.colors.mutedForeground);
    painter.drawText(QRect(line.left() + qMin(titleWidth, titleSpace) + kSpacing, line.top(),
                           kMuteIconSize, line.height()),
                     Qt::AlignCenter, core::BootstrapIcons::app().glyph("volume-mute-fill"));
  }
  if (!time.isEmpty()) {
    painter.setFont(timeFont);
    painter.setPen(theme.colors.mutedForeground);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, time);
  }
}

void DialogTile::paintPreviewRow(QPainter& painter, const QRect& line,
                                 const core::UnifiedDialogEntity& dialog,
                                 const DialogTileOptions& options) {
  int right = line.right() + 1;
  if (options.isCompose) right -= kCloseButtonSize + kSpacing;
  if (const int unread = dialog.unreadCount().value_or(0); unread > 0) {
    const QSize badge = UnreadBadge::size(unread);
    UnreadBadge::paint(
        painter, QRectF(right - badge.width(), line.top(), badge.width(), line.height()), unread);
    right -= badge.width() + kSpacing;
  }
  paintPreviewText(painter, QRect(line.left(), line.top(), right - line.left(), line.height()),
                   preview(dialog));
}

void DialogTile::paintPreviewText(QPainter& painter, const QRect& area,
                                  const TilePreview& preview) {
  const auto& message = _styles.dialogTile().message;
  switch (preview.kind) {
    case TilePreviewKind::draftLoading:
      return paintSkeleton(painter, area, draftLabelFont(_styles));
    case TilePreviewKind::spanLoading:
      return paintSkeleton(painter, area, message.font);
    case TilePreviewKind::draftSpan:
      return paintHtml(painter, area, draftLabelHtml() + preview.text, message.font,
                       message.color);
    case TilePreviewKind::span:
      return paintHtml(painter, area, preview.text, message.font, message.color);
    case TilePreviewKind::draftText: {
      QTextLayout::FormatRange label;
      label.start = 0;
      label.length = QString(kDraftLabel).size();
      label.format.setFont(draftLabelFont(_styles));
      label.format.setForeground(appTheme().colors.destructive);
      return paintLines(painter, area, kDraftLabel + preview.text, {label}, message.font,
                        message.color, kPreviewLines);
    }
    case TilePreviewKind::plain:
      return paintLines(painter, area, preview.text, {}, message.font, message.color,
                        kPreviewLines);
  }
}

}  // namespace lumra::inbox
