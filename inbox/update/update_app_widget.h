#pragma once

#include <QWidget>

#include "core/observable.h"
#include "inbox/update/update_app_wm.h"

namespace lumra::core::ui {
class Button;
}

namespace lumra::inbox {

// The strip with "Update Lumra" that the chats page lays over the bottom of the chat list; it
// shows itself only while an update waits.
class UpdateAppWidget final : public QWidget {
 public:
  explicit UpdateAppWidget(UpdateAppWm& wm, QWidget* parent = nullptr);

  core::ui::Button* button() const { return _button; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  core::ui::Button* _button;
  core::Subscription _canUpdate;
};

}  // namespace lumra::inbox
