#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/auth/auth_repository.h"
#include "core/net/image_cache.h"
#include "core/observable.h"
#include "core/ui/app_avatar_widget.h"
#include "core/user/user_repository.h"

class QVBoxLayout;

namespace lumra::inbox {

// The account box of the app's settings page. Signed in: the user row (photo and name; a
// spinner while the profile loads; "Retry" after a failed load) above the sign-out button.
// Signed out: the Google sign-in button.
class LumraLoginWidget final : public QWidget {
 public:
  // `images` fetches a photo given as an address; without it such a photo shows initials.
  LumraLoginWidget(core::AuthRepository& auth, core::UserRepository& user,
                   core::ImageCache* images = nullptr, QWidget* parent = nullptr);

  core::ui::AppAvatarWidget* avatar() const { return _avatar; }

 private:
  void rebuild();
  QWidget* buildUserRow();
  QCoro::Task<> fetchPhoto(QString url);

  core::AuthRepository& _auth;
  core::UserRepository& _user;
  core::ImageCache* _images;
  QVBoxLayout* _layout;
  QPointer<core::ui::AppAvatarWidget> _avatar;
  core::Subscription _status;
  core::Subscription _userLoad;
};

}  // namespace lumra::inbox
