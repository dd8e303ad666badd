#pragma once

#include <QColor>
#include <nlohmann/json.hpp>

#include "telegram/module/message/content/message_content_view.h"

class QLabel;

namespace lumra::telegram {

// A call as a tile: a phone, "Outgoing call" or "Incoming call", and below an arrow (in the
// destructive colour when the call never connected) with its length or why it ended.
class MessageCallContent final : public MessageContentView {
  Q_OBJECT
 public:
  static const QColor kCallColor;

  explicit MessageCallContent(MessageBubbleData data, QWidget* parent = nullptr);
  void setData(MessageBubbleData data) override;

  // "59 sec", "1 min"; for a call that never connected, the reason it ended ("Missed").
  static QString detailText(const nlohmann::json& call);
  QString title() const;
  QString detail() const;
  QColor arrowColor() const { return _arrowColor; }

 private:
  QLabel* _phone;
  QLabel* _title;
  QLabel* _arrow;
  QLabel* _detail;
  QColor _arrowColor;
};

}  // namespace lumra::telegram
