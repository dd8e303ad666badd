#pragma once

class QWidget;

namespace lumra::core::ui {

// The selection controls of the chat views: text stays selectable, but no selection toolbar
// (cut, copy, paste, select all) ever opens; a right click passes on to what lies behind,
// such as a message row's context menu.
class DesktopTextSelectionControls {
 public:
  static void install(QWidget* textWidget);
};

}  // namespace lumra::core::ui
