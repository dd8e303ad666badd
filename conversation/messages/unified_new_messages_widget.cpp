/*
 * Builds a centred text band in a fixed colour, with 20 of space above it and 8 below.
 */
#include "conversation/messages/unified_new_messages_widget.h"

#include <QVBoxLayout>

#include "core/ui/text_style.h"

namespace lumra::conversation {

UnifiedNewMessagesWidget::UnifiedNewMessagesWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 20, 0, 8);
  auto* band = core::ui::makeLabel(kText, core::ui::TextSize::xs, QColor(0xEA, 0xEA, 0xEA), this);
  band->setAlignment(Qt::AlignCenter);
  band->setContentsMargins(4, 2, 4, 2);
  band->setTextInteractionFlags(Qt::NoTextInteraction);
  // A label paints no ground by default; with auto fill it paints the palette's Window colour, set
  // to kBand below. Editing a copy of its own palette keeps the other roles.
  band->setAutoFillBackground(true);
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, kBand);
  band->setPalette(palette);
  layout->addWidget(band);
}

}  // namespace lumra::conversation
