/*
 * Switches off context menu handling on a text widget and, for a scroll area, on the viewport that
 * receives its mouse events.
 */
#include "core/ui/desktop_text_selection_controls.h"

#include <QAbstractScrollArea>

namespace lumra::core::ui {

void DesktopTextSelectionControls::install(QWidget* textWidget) {
  textWidget->setContextMenuPolicy(Qt::NoContextMenu);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(textWidget))
    area->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
}

}  // namespace lumra::core::ui
