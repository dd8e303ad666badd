#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <unordered_map>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "core/chat_model/enums.h"

namespace lumra::conversation {

// The messengers' own chat pages, registered by the app so that the chat page links no
// messenger library. GUI thread only.
class ChatPageRegistry {
 public:
  // Builds the page of `dialogId` (an id's text form) under `parent`; `visibility` is the chat
  // page's state, or null for a page that makes its own hidden one.
  using Factory = std::function<QWidget*(QWidget* parent, const QString& dialogId, bool showInput,
                                         SendLaterMessagesVisibilityState* visibility)>;

  // Replaces the messenger's earlier factory.
  void registerPage(core::MessengerId messenger, Factory factory) {
    _factories[messenger] = std::move(factory);
  }
  void unregisterPage(core::MessengerId messenger) { _factories.erase(messenger); }
  // Null when the messenger has none.
  const Factory* find(core::MessengerId messenger) const {
    const auto it = _factories.find(messenger);
    return it == _factories.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<core::MessengerId, Factory> _factories;
};

}  // namespace lumra::conversation
