#include "inbox/chats/tab_bar/search_field_placeholder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/assets/asset_images.h"
#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

namespace {

constexpr int kPadding = 6;
constexpr int kGap = 4;
constexpr int kSearchIconSize = 14;
// Lit while the unread filter is on.
const QColor kLit(0xDE, 0xDE, 0xDE);
const QColor kDim(0x80, 0x80, 0x80);

QFont tabFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::xs, QFont::Medium);
}

}  // namespace

UnreadFilterTab::UnreadFilterTab(core::ValueNotifier<ChatsReadFilterTabType>& readFilter,
                                 std::function<void()> toggle, QWidget* parent)
    : QAbstractButton(parent), _readFilter(readFilter) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  connect(this, &QAbstractButton::clicked, this, [toggle = std::move(toggle)] {
    if (toggle) toggle();
  });
  _subscription = _readFilter.listen([this](const auto&) {
    updateGeometry();
    update();
  });
}

QString UnreadFilterTab::label() const {
  return _readFilter.value() == ChatsReadFilterTabType::unread ? QStringLiteral("Unread")
                                                               : QStringLiteral("All");
}

QSize UnreadFilterTab::sizeHint() const {
  const int text = QFontMetrics(tabFont()).horizontalAdvance(label());
  return {kPadding + kIconSize + kGap + text + kPadding, kIconSize + 8};
}

void UnreadFilterTab::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  const bool unread = _readFilter.value() == ChatsReadFilterTabType::unread;
  const QColor ink = unread ? kLit : kDim;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(ink, 1));
  painter.setBrush(_hovered ? theme.colors.muted : Qt::transparent);
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  const auto& icon = unread ? core::assets::icons::mailClosed : core::assets::icons::mailOpen;
  painter.drawPixmap(QPoint(kPadding, (height() - kIconSize) / 2),
                     _pixmaps.pixmap(icon, ink, devicePixelRatioF()));
  painter.setFont(tabFont());
  painter.setPen(ink);
  painter.drawText(QRect(kPadding + kIconSize + kGap, 0, width(), height()), Qt::AlignVCenter,
                   label());
}

void UnreadFilterTab::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void UnreadFilterTab::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

SearchFieldPlaceholder::SearchFieldPlaceholder(
    core::ValueNotifier<ChatsReadFilterTabType>& readFilter, std::function<void()> toggle,
    QWidget* parent)
    : QWidget(parent), _tab(new UnreadFilterTab(readFilter, std::move(toggle), this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, 0, kPadding, 0);
  row->addWidget(_tab, 0, Qt::AlignVCenter);
  row->addStretch(1);
  auto* search = new QLabel(core::BootstrapIcons::app().glyph("search"), this);
  search->setFont(core::BootstrapIcons::app().font(kSearchIconSize));
  search->setStyleSheet(QStringLiteral("color: %1;")
                            .arg(core::ui::appTheme().colors.mutedForeground.name()));
  search->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(search, 0, Qt::AlignVCenter);
}

}  // namespace lumra::inbox
