/*
 * Keeps the account box in step with the sign-in status and the profile load, drawing it afresh
 * whenever either changes. rebuild empties the column and adds either the sign-in row or the user
 * row with the sign-out button. buildUserRow chooses its content from the state of the load and
 * may start fetchPhoto, which fills in the avatar later.
 */
#include "inbox/settings/lumra_login_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/fire_and_forget.h"
#include "core/start/google_sign_in_row.h"
#include "core/start/logout_button.h"
#include "core/ui/app_avatar_widget.h"
#include "core/ui/button.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

namespace {

constexpr int kAvatarSize = 48;
constexpr int kRowSpacing = 16;

}  // namespace

LumraLoginWidget::LumraLoginWidget(core::AuthRepository& auth, core::UserRepository& user,
                                   core::ImageCache* images, QWidget* parent)
    : QWidget(parent), _auth(auth), _user(user), _images(images), _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(kRowSpacing);
  _status = _auth.authStatus().listen([this](core::AuthenticationStatus) { rebuild(); });
  _userLoad = _user.userNotifier().addListener([this] { rebuild(); });
  rebuild();
}

void LumraLoginWidget::rebuild() {
  while (auto* item = _layout->takeAt(0)) {
    if (auto* widget = item->widget()) {
      // The change may have been set off from one of these widgets, such as the Retry button, so
      // they are hidden now and deleted later instead of under their own signal handler.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  if (_auth.authStatus().value() != core::AuthenticationStatus::authenticated) {
    _layout->addWidget(new core::GoogleSignInRow(_auth, this), 0, Qt::AlignLeft);
    return;
  }
  _layout->addWidget(buildUserRow());
  _layout->addWidget(new core::LogoutButton(_auth, this), 0, Qt::AlignLeft);
}

QWidget* LumraLoginWidget::buildUserRow() {
  const auto& theme = core::ui::appTheme();
  auto* row = new QWidget(this);
  // Keeps the row as high as the avatar while only the spinner is in it, so the sign-out button
  // below does not move when the profile arrives.
  row->setMinimumHeight(kAvatarSize);
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(theme.spacingPx(3));
  const auto& load = _user.userNotifier();
  // The load's own state first: a failed or running load is not "no user".
  if (load.error()) {
    auto* retry = new core::ui::Button(QStringLiteral("Retry"), core::ui::ButtonVariant::primary, row);
    connect(retry, &QAbstractButton::clicked, this, [this] {
      core::fireAndForget(_user.fetchUser(), "UserRepository.fetchUser");
    });
    box->addWidget(retry);
  } else if (load.isLoading()) {
    box->addWidget(new core::ui::ProgressIndicator(20, row));
  } else if (const auto user = _user.user()) {
    // A local copy of the photo wins over its address; with neither, the row shows the name alone.
    const auto photo = user->photoLocalUrl ? user->photoLocalUrl : user->photoRemoteUrl;
    if (photo) {
      // A photo at an address shows the initials until it has been fetched.
      const bool remote = core::ImageCache::isRemote(*photo);
      _avatar = new core::ui::AppAvatarWidget(remote ? std::nullopt : photo, user->displayName,
                                              kAvatarSize, false, row);
      box->addWidget(_avatar);
      // `_avatar` has to be set by now, because fetchPhoto takes its target from it.
      if (remote && _images) core::fireAndForget(fetchPhoto(*photo), "LumraLoginWidget.fetchPhoto");
    }
    box->addWidget(core::ui::makeLabel(user->displayName, core::ui::TextSize::base,
                                       theme.colors.foreground, row, QFont::Medium));
  }
  box->addStretch(1);
  return row;
}

QCoro::Task<> LumraLoginWidget::fetchPhoto(QString url) {
  // Holds on to the avatar this fetch was started for. A rebuild during the wait points `_avatar`
  // at another widget, while this copy turns null once its own is deleted.
  QPointer<core::ui::AppAvatarWidget> avatar = _avatar;
  auto fetch = _images->image(QUrl(url));
  QImage image = co_await std::move(fetch);
  // A null image leaves the initials in place.
  if (avatar && !image.isNull()) avatar->setImage(std::move(image));
}

}  // namespace lumra::inbox
