#pragma once

#include "core/db/database.h"
#include "features/compose/compose_ds.h"

namespace lumra::features {

// The tables "compose_chats", "compose_chat_participants" and
// "compose_chat_unknown_participants" of the app database. GUI thread; the statements run on
// the database's own thread.
class ComposeSqliteDs final : public ComposeDs {
 public:
  explicit ComposeSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<std::vector<ComposeEntity>> getComposeChats() override;
  QCoro::Task<ComposeEntity> createNewComposeChat() override;
  QCoro::Task<ComposeEntity> updateComposeChat(qint64 id, UpdateComposeRequest request) override;
  QCoro::Task<> deleteComposeChat(qint64 id) override;

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
