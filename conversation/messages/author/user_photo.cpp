/*
 * Passes the user's name and photo file to one listener, nesting a subscription to the photo's
 * file inside one to the profile.
 */
#include "conversation/messages/author/user_photo.h"

namespace lumra::conversation {

UserPhoto::UserPhoto(MessageRowServices& services, Listener listener)
    : _services(services), _listener(std::move(listener)) {
  _user = services.user.addListener([this] { update(); });
  update();
}

// The photo is fetched once per address and then drawn from its cached file.
void UserPhoto::update() {
  const auto& profile = _services.user.data();
  const auto* user = profile && *profile ? &**profile : nullptr;
  const QString name = user ? user->displayName : QString();
  const auto photoUrl = user ? user->photoRemoteUrl : std::nullopt;
  if (!photoUrl || photoUrl->isEmpty()) {
    // Otherwise a file still arriving for the former address could bring the old photo back.
    _photo.cancel();
    return _listener(std::nullopt, name);
  }
  auto& file = _services.images.localFile(QUrl(*photoUrl));
  // Replaces the subscription to any earlier address.
  _photo = file.listen([this, name](const auto& path) { _listener(path, name); });
  _listener(file.value(), name);
}

}  // namespace lumra::conversation
