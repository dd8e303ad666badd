#pragma once

#include <QKeyEvent>
#include <QWidget>
#include <vector>

namespace lumra::conversation {

// Stands where an editor's parent would: records the keys that the editor passed on.
class KeyRecorder final : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

}  // namespace lumra::conversation
