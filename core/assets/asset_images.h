#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>
#include <string_view>

class QSvgRenderer;

namespace lumra::core {

// A drawing fitted inside `size` (aspect kept), centred, and, with a colour filter, painted in
// that colour where it has ink. Empty when the drawing did not load.
QPixmap renderSvg(QSvgRenderer& renderer, QSize size,
                  std::optional<QColor> colorFilter = std::nullopt, qreal devicePixelRatio = 1.0);

// A vector image among the app's assets, named by its asset path ("assets/icons/plus.svg").
class SvgGenImage {
 public:
  constexpr explicit SvgGenImage(const char* path) : _path(path) {}

  QString path() const { return QString::fromLatin1(_path); }
  bool operator==(const SvgGenImage& other) const {
    return std::string_view(_path) == std::string_view(other._path);
  }
  // Where Qt finds it: the path under the resource root.
  QString resourcePath() const { return QStringLiteral(":/") + path(); }

  // The image fitted inside `size` (aspect kept), centred, and, with a colour filter,
  // painted in that colour where the image has ink. Empty when the asset is missing.
  QPixmap svg(QSize size, std::optional<QColor> colorFilter = std::nullopt,
              qreal devicePixelRatio = 1.0) const;
  // The same, rendered once per size, colour and ratio and shared through Qt's pixmap cache:
  // for pictures that many views of a kind draw (every row's tapbacks).
  QPixmap sharedSvg(QSize size, std::optional<QColor> colorFilter = std::nullopt,
                    qreal devicePixelRatio = 1.0) const;

 private:
  const char* _path;
};

// A raster image among the app's assets.
class AssetGenImage {
 public:
  constexpr explicit AssetGenImage(const char* path) : _path(path) {}

  QString path() const { return QString::fromLatin1(_path); }
  QString resourcePath() const { return QStringLiteral(":/") + path(); }
  QImage image() const;

 private:
  const char* _path;
};

// The images the code names; the drawings are light strokes for the dark theme.
namespace assets {
namespace icons {
namespace auth {
inline constexpr SvgGenImage inbox{"assets/icons/auth/inbox.svg"};
inline constexpr SvgGenImage folderOpen{"assets/icons/auth/folder_open.svg"};
inline constexpr SvgGenImage circleCheck{"assets/icons/auth/circle_check.svg"};
inline constexpr SvgGenImage users{"assets/icons/auth/users.svg"};
inline constexpr SvgGenImage command{"assets/icons/auth/command.svg"};
inline constexpr SvgGenImage clock{"assets/icons/auth/clock.svg"};
}  // namespace auth
inline constexpr SvgGenImage personalDefaultAvatar{"assets/icons/personal_default_avatar.svg"};
inline constexpr SvgGenImage groupDefaultAvatar{"assets/icons/group_default_avatar.svg"};
inline constexpr SvgGenImage mailOpen{"assets/icons/mail_open.svg"};
inline constexpr SvgGenImage mailClosed{"assets/icons/mail_closed.svg"};
inline constexpr SvgGenImage plus{"assets/icons/plus.svg"};
inline constexpr SvgGenImage settings{"assets/icons/settings.svg"};
inline constexpr SvgGenImage notifications{"assets/icons/notifications.svg"};
inline constexpr SvgGenImage notificationsOutline{"assets/icons/notifications_outline.svg"};
inline constexpr SvgGenImage phone{"assets/icons/phone.svg"};
inline constexpr SvgGenImage email{"assets/icons/email.svg"};
inline constexpr SvgGenImage openChat{"assets/icons/open_chat.svg"};
inline constexpr SvgGenImage heartReaction{"assets/icons/heart_reaction.svg"};
inline constexpr SvgGenImage hahaReaction{"assets/icons/haha_reaction.svg"};
inline constexpr SvgGenImage emphasizeReaction{"assets/icons/emphasize_reaction.svg"};
inline constexpr SvgGenImage questionReaction{"assets/icons/question_reaction.svg"};
}  // namespace icons
namespace images {
inline constexpr AssetGenImage lumraIcon{"assets/images/lumra_icon.png"};
}  // namespace images
}  // namespace assets

}  // namespace lumra::core
