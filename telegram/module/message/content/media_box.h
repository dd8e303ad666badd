#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace lumra::telegram {

// The shape of a message's media: an aspect ratio (width / height) and the largest size it
// may take; narrower rows shrink it keeping the ratio.
struct MediaShape {
  qreal aspectRatio = 1;
  QSize maxSize;

  // `width` / `height`, or 1 when that is not a positive number.
  static qreal ratioOf(double width, double height);
  // A picture of `width` by `height` pixels: a portrait one at most its height tall, any other
  // at most its width wide.
  static MediaShape ofPixels(int width, int height);
  // A video, at most 450 tall: a portrait one at most its height tall, any other at most its
  // width wide.
  static MediaShape ofVideo(int width, int height);

  int heightForWidth(int width) const;
};

// A box of a media shape holding one view that fills it, or nothing (an empty area). Rounded
// boxes fill with a colour until they hold something. GUI thread only.
class MediaBox final : public QWidget {
  Q_OBJECT
 public:
  explicit MediaBox(MediaShape shape, QWidget* parent = nullptr);

  const MediaShape& shape() const { return _shape; }
  void setShape(MediaShape shape);
  // Rounds the corners by `radius`, filled with `fill` while empty.
  void setPlaceholderFill(qreal radius, QColor fill);
  // Shows `content` in the box, replacing (and deleting) what was there; null empties it.
  void setContent(QWidget* content);
  QWidget* content() const { return _content; }

  QSize sizeHint() const override { return _shape.maxSize; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return _shape.heightForWidth(width); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  MediaShape _shape;
  QPointer<QWidget> _content;
  qreal _radius = 0;
  QColor _fill;
};

}  // namespace lumra::telegram
