/*
 * Lays out one row: a reply icon, the caller's preview and a close button. The tile keeps no state
 * of its own and only reports the click.
 */
#include "conversation/input/message_to_reply_tile.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kGlyphSize = 16;
}

MessageToReplyTile::MessageToReplyTile(QWidget* preview, std::function<void()> onClose,
                                       QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 6, 4);
  row->setSpacing(core::ui::appTheme().spacingPx(3));
  auto* icon = new QLabel(core::BootstrapIcons::glyph(kReplyGlyph), this);
  icon->setFont(core::BootstrapIcons::app().font(kGlyphSize));
  icon->setAlignment(Qt::AlignCenter);
  row->addWidget(icon, 0, Qt::AlignVCenter);
  // The stretch of 1 gives the preview the width the icon and button leave. Adding it also makes
  // it a child of the tile, which then deletes it.
  row->addWidget(preview, 1);
  auto* close = core::ui::glyphButton("x-lg", core::ui::ButtonVariant::ghost,
                                      core::ui::iconButtonExtent(), this);
  close->setAccessibleName(QStringLiteral("Cancel reply"));
  // The check lets a caller pass no callback; calling an empty std::function would throw.
  connect(close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  row->addWidget(close, 0, Qt::AlignVCenter);
}

}  // namespace lumra::conversation
