#pragma once

#include <QCoroTask>
#include <vector>

#include "features/compose/compose_entity.h"

namespace lumra::features {

// Where the compose chats are stored.
class ComposeDs {
 public:
  virtual ~ComposeDs() = default;

  // Every compose chat, oldest first, its recipients in the order written.
  virtual QCoro::Task<std::vector<ComposeEntity>> getComposeChats() = 0;
  // A new empty compose chat.
  virtual QCoro::Task<ComposeEntity> createNewComposeChat() = 0;
  // Replaces the chat's text and recipients, all or nothing; answers the new state.
  virtual QCoro::Task<ComposeEntity> updateComposeChat(qint64 id, UpdateComposeRequest request) = 0;
  virtual QCoro::Task<> deleteComposeChat(qint64 id) = 0;
};

}  // namespace lumra::features
