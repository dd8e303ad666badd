#pragma once

#include <QWidget>
#include <optional>

#include "platform/url_opener/url_opener.h"

namespace lumra::conversation {

class MessageText;

// A message's body: its attachment view, when there is one, over its text, when that is not
// empty; each at most 600 wide, 8 apart.
class MessageContent final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 600;
  static constexpr int kGap = 8;

  MessageContent(const std::optional<QString>& text, QWidget* attachment,
                 platform::UrlOpener& urlOpener, QWidget* parent = nullptr);

  // Null when the text is absent or empty.
  MessageText* text() const { return _text; }

 private:
  MessageText* _text = nullptr;
};

}  // namespace lumra::conversation
