/*
 * Builds a centred day label from a date, the current time and the short date pattern, leaving 4
 * above it and 12 below.
 */
#include "conversation/messages/unified_date_separator_chat_widget.h"

#include <QVBoxLayout>

#include "conversation/messages/date_string.h"
#include "core/ui/text_style.h"

namespace lumra::conversation {

UnifiedDateSeparatorChatWidget::UnifiedDateSeparatorChatWidget(const QDateTime& date,
                                                               const QString& shortDatePattern,
                                                               QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 12);
  // The text is worked out once, against the time of construction, and is not refreshed
  // afterwards.
  auto* label = core::ui::makeLabel(getDateString(date, QDateTime::currentDateTime(), shortDatePattern),
                                    core::ui::TextSize::xs,
                                    core::ui::appTheme().colors.mutedForeground, this);
  // The separator's text cannot be selected or clicked.
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  layout->addWidget(label, 0, Qt::AlignHCenter);
}

}  // namespace lumra::conversation
