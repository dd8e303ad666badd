/*
 * Makes the pencil as a font glyph in a label and hides it by painting it transparent, which
 * leaves its size and the layout alone.
 */
#include "conversation/panel/edit_icon.h"

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kEditIconSize = 14;
}  // namespace

QLabel* makeEditIcon(QWidget* parent) {
  auto* icon = new QLabel(core::BootstrapIcons::app().glyph("pencil"), parent);
  icon->setFont(core::BootstrapIcons::app().font(kEditIconSize));
  // Presses on the pencil go to the widget under it.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  return icon;
}

void setEditIconShown(QLabel& icon, bool shown) {
  QPalette palette = icon.palette();
  palette.setColor(QPalette::WindowText,
                   shown ? core::ui::appTheme().colors.mutedForeground : Qt::transparent);
  icon.setPalette(palette);
  // Keeps the state readable without comparing colours.
  icon.setProperty("shown", shown);
}

}  // namespace lumra::conversation
