#pragma once

#include <functional>

#include "conversation/attachments/picture_view.h"

namespace lumra::conversation {

// A message's picture from a file, 240 high. A release anywhere over it runs `onTap` when
// given, else enlarges it over its window. GUI thread only.
class FileImageAttachment final : public PictureView {
  Q_OBJECT
 public:
  static constexpr int kHeight = 240;

  explicit FileImageAttachment(QString path, std::function<void()> onTap = {},
                               QWidget* parent = nullptr);

  // Opens the dialog with the whole picture, 50 from every edge of the window.
  void onImageTap();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _path;
  std::function<void()> _onTap;
};

}  // namespace lumra::conversation
