#pragma once

#include <QWidget>

namespace lumra::telegram {

// A spinner standing for a file still downloading.
QWidget* downloadSpinner(QWidget* parent);
// Puts `view` in place of what the box layout of `host` shows in `slot`, deleting that; the
// first view takes `alignment`.
void replaceShown(QWidget* host, QWidget*& slot, QWidget* view,
                  Qt::Alignment alignment = Qt::AlignLeft);

}  // namespace lumra::telegram
