/*
 * Lays out a muted note in one row, indented past an empty avatar column so that it lines up with
 * message content.
 */
#include "conversation/messages/unified_notice_message_widgets.h"

#include <QHBoxLayout>

#include "core/ui/text_style.h"

namespace lumra::conversation {

UnifiedNoticeMessageWidget::UnifiedNoticeMessageWidget(const QString& notice, QWidget* parent)
    : QWidget(parent) {
  const auto& theme = core::ui::appTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 4, 20, 8);
  // Grows with the theme's scaling: 16 at 1.0, 20 at 1.25.
  row->setSpacing(qRound(16 * theme.scaling));
  row->setAlignment(Qt::AlignTop);
  // Stands where the avatar would.
  row->addSpacing(40);
  row->addWidget(core::ui::makeLabel(notice, core::ui::TextSize::xs,
                                     theme.colors.mutedForeground, this));
  // Takes up the spare width, so the note stays at the left.
  row->addStretch();
}

}  // namespace lumra::conversation
