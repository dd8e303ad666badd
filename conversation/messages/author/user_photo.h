#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "conversation/messages/message_row_services.h"

namespace lumra::conversation {

// Follows the signed-in user's profile for the views that draw the user: the name and the
// photo as a local file, none without a photo address or until it has arrived. The listener
// runs at once and after every change; never after this object is gone. GUI thread only.
class UserPhoto {
 public:
  using Listener = std::function<void(const std::optional<QString>& file, const QString& name)>;

  UserPhoto(MessageRowServices& services, Listener listener);
  UserPhoto(const UserPhoto&) = delete;
  UserPhoto& operator=(const UserPhoto&) = delete;

 private:
  void update();

  MessageRowServices& _services;
  Listener _listener;
  core::Subscription _user;
  core::Subscription _photo;
};

}  // namespace lumra::conversation
