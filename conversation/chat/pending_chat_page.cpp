#include "conversation/chat/pending_chat_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace lumra::conversation {

PendingChatPage::PendingChatPage(QWidget* parent) : QWidget(parent) {
  const auto& theme = core::ui::appTheme();
  auto* label = new QLabel(kText, this);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme.typography.font(core::ui::TextSize::sm));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
  label->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label, 1, Qt::AlignCenter);
}

}  // namespace lumra::conversation
