#include "core/start/prompt_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/key_caption.h"
#include "core/ui/text_style.h"

namespace lumra::core {

namespace {
constexpr int kKeyMinimumWidth = 58;
constexpr char kCommand[] = "⌘";
}  // namespace

PromptWidget::PromptWidget(const QStringList& keys, const QString& label, QWidget* parent)
    : QWidget(parent) {
  const auto& colors = ui::appTheme().colors;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(ui::makeLabel("Press", ui::TextSize::base, colors.foreground, this));
  for (const auto& key : keys) row->addWidget(new ui::KeyCaption(key, kKeyMinimumWidth, this));
  row->addWidget(ui::makeLabel(label, ui::TextSize::base, colors.foreground, this));
  row->addStretch();
}

ShortcutsCheatsheetView::ShortcutsCheatsheetView(QWidget* parent) : QWidget(parent) {
  auto* outer = new QHBoxLayout(this);
  auto* column = new QVBoxLayout();
  column->setSpacing(16);
  column->addStretch();
  column->addWidget(new PromptWidget({kCommand, "K"}, "to open Command Bar", this));
  column->addWidget(new PromptWidget({kCommand, "/"}, "to Search Chat", this));
  column->addWidget(new PromptWidget({kCommand, "N"}, "to Compose New Message", this));
  column->addStretch();
  outer->addStretch();
  outer->addLayout(column);
  outer->addStretch();
}

}  // namespace lumra::core
