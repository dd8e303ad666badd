#pragma once

#include <QObject>
#include <QWidget>

namespace lumra::conversation {

// Lets Enter or Escape leave a field: while `field` has the focus, a press (or repeat) of
// either key takes the focus away and goes no further. Everything else passes on.
class Unfocuser final : public QObject {
 public:
  explicit Unfocuser(QWidget* field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* _field;
};

}  // namespace lumra::conversation
