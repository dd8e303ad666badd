#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>

#include "core/observable.h"
#include "inbox/chats/dialog_order.h"

namespace lumra::inbox {

// The image that follows the pointer while a chat row is dragged: the row drawn 300 px wide,
// scaled to a box 300 px wide, or 100 px while the drag hovers a split inbox tab (the page's
// dragged-over dialog is this dialog); the width animates between the two. Its top-left corner
// sits at the pointer. GUI thread.
class DragFeedback final : public QWidget {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kOverTabWidth = 100;
  static constexpr std::chrono::milliseconds kResizeDuration{200};

  // `draggedOver` may be null: the image then keeps its width.
  DragFeedback(QPixmap image, DialogPtr dialog, core::ValueNotifier<DialogPtr>* draggedOver);

  // The box's current width.
  int boxWidth() const { return _boxWidth; }
  // Puts the image's top-left corner at the pointer.
  void followPointer();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void resizeTo(int width);

  QPixmap _image;
  DialogPtr _dialog;
  int _boxWidth = kWidth;
  QVariantAnimation _resize;
  core::Subscription _draggedOver;
};

}  // namespace lumra::inbox
