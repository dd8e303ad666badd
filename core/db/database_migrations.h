#pragma once

#include "core/db/migrations.h"

namespace lumra::core::db {

// The app database's schema: bookkeeping table "_migrations", migrations 1 and 2.
class DatabaseMigrations {
 public:
  // Built on first use.
  static const Migrations& migrations();
};

}  // namespace lumra::core::db
