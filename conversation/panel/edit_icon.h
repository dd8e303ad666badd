#pragma once

#include <QLabel>

namespace lumra::conversation {

// The pencil at the end of an edit-in-place field of the side panel.
QLabel* makeEditIcon(QWidget* parent);
// Shows or hides it; hidden it keeps its place, so the field does not jump.
void setEditIconShown(QLabel& icon, bool shown);

}  // namespace lumra::conversation
