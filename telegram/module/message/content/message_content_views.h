#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "telegram/module/message/content/message_bubble_data.h"
#include "telegram/module/message/content/message_content_services.h"

namespace lumra::telegram {

class MessageContentView;

// The content views of one chat view's rows, keyed "msg," + message id + ",content": a row
// rebuilt for the same message gets back the view it had, given the new data, so downloads
// and players survive rebuilds; a view goes with the row that holds it. GUI thread only.
class MessageContentViews {
 public:
  explicit MessageContentViews(MessageContentServices services);

  // The view of `content`'s kind for `message` in `chat`; the caller's row takes it.
  MessageContentView* attachments(const nlohmann::json& message,
                                  const std::optional<nlohmann::json>& chat, bool isOutgoing,
                                  const nlohmann::json& content);
  static QString keyOf(const nlohmann::json& message);

 private:
  MessageContentView* create(MessageBubbleData data) const;

  MessageContentServices _services;
  QHash<QString, QPointer<MessageContentView>> _views;
};

}  // namespace lumra::telegram
