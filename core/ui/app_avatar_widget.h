#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

namespace lumra::core::ui {

// What an avatar shows.
enum class AvatarContent { image, plain, initials, personalIcon, groupIcon };

// What an avatar shows without an image, drawn inside its circle.
using AvatarChildPainter = std::function<void(QPainter&, const QRectF& circle)>;

// The picture of an avatar: a circle in the background colour, the image covering it when
// there is one (a failed load leaves the plain circle), otherwise the child.
class AvatarPicture {
 public:
  AvatarPicture(const std::optional<QString>& image, AvatarChildPainter child,
                std::optional<QColor> background = std::nullopt);
  // From a picture decoded elsewhere; a null image stands for a source that is not readable
  // (yet), drawn as the plain circle.
  AvatarPicture(QImage decoded, AvatarChildPainter child,
                std::optional<QColor> background = std::nullopt);
  void paint(QPainter& painter, const QRectF& circle) const;
  // An image that arrived later (fetched from an address); the child shows until then.
  void setImage(QImage image) {
    _image = std::move(image);
    _hasImageSource = !_image.isNull();
  }
  bool hasImageSource() const { return _hasImageSource; }
  bool hasImage() const { return !_image.isNull(); }

 private:
  bool _hasImageSource;
  QImage _image;
  AvatarChildPainter _child;
  std::optional<QColor> _background;
};

// An avatar of the given diameter. Its picture is drawn once per pixel ratio and kept: rows
// repaint on every scrolled frame, and scaling a photo into a circle is slow.
class CommonAvatarWidget : public QWidget {
  Q_OBJECT
 public:
  using ChildPainter = AvatarChildPainter;

  CommonAvatarWidget(const std::optional<QString>& image, int size, ChildPainter child,
                     std::optional<QColor> background = std::nullopt, QWidget* parent = nullptr);

  int avatarSize() const { return _size; }
  QSize sizeHint() const override { return QSize(_size, _size); }
  const AvatarPicture& picture() const { return _picture; }
  void setImage(QImage image) {
    _picture.setImage(std::move(image));
    _painted = QPixmap();
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _size;
  AvatarPicture _picture;
  QPixmap _painted;
};

// A person's or a group's avatar: the image, else for a person up to two initials or the
// default personal icon; a group always shows the default group icon.
class AppAvatarWidget : public CommonAvatarWidget {
  Q_OBJECT
 public:
  AppAvatarWidget(const std::optional<QString>& image, const QString& name, int size,
                  bool isGroup = false, QWidget* parent = nullptr);
  AvatarContent content() const;

 private:
  bool _isGroup;
  bool _hasInitials;
};

// The child of a person's avatar without an image.
AvatarChildPainter personalAvatarChild(const QString& name);
AvatarChildPainter groupAvatarChild();

}  // namespace lumra::core::ui
