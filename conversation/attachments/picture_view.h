#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>
#include <variant>

#include "core/ui/progress_indicator.h"

namespace lumra::conversation {

// A picture's file path, or its encoded bytes.
using PictureSource = std::variant<QString, QByteArray>;

// Decodes `source` straight at the size that fits in `box` with its own aspect ratio, so a
// camera's full-size picture never exists whole in memory. A null image when it cannot be
// decoded. Blocking: runs on a worker.
QImage decodePicture(const PictureSource& source, QSize box);

// A picture fitted into `box` with its own aspect ratio and rounded corners, decoded on a
// worker: a box with a progress indicator before its first frame, the muted "Error loading
// image" when it cannot be decoded. GUI thread only.
class PictureView : public QWidget {
  Q_OBJECT
 public:
  enum class State { loading, shown, failed };
  static constexpr auto kErrorText = "Error loading image";

  PictureView(PictureSource source, QSize box, qreal radius, QWidget* parent = nullptr);
  // A box of any width: the picture fills `height`.
  static QSize heightBox(int height) { return {QWIDGETSIZE_MAX, height}; }

  State state() const { return _state; }
  // Keeps the progress indicator over the picture once it is shown.
  void setProgressAlways(bool always);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // The picture is shown, or its decoding failed.
  void settled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setPicture(QImage picture);

  QSize _box;
  qreal _radius;
  State _state = State::loading;
  QImage _picture;
  core::ui::ProgressIndicator* _progress;
  bool _progressAlways = false;
};

}  // namespace lumra::conversation
