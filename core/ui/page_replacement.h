#pragma once

class QBoxLayout;
class QWidget;

namespace lumra::core::ui {

// Shows `next` in the place of `page`, the first item of `column`, and deletes `page` (null at
// first). When `page` held the keyboard focus it goes to `field`, else to the nearest ancestor
// that takes the keyboard, such as the modal the view sits in: deleted with its holder, the
// focus would leave the window's keys to nobody.
void replacePage(QBoxLayout& column, QWidget*& page, QWidget* next, QWidget* field = nullptr);

}  // namespace lumra::core::ui
