#pragma once

#include <string>

#include "core/errors.h"

namespace lumra::core::db {

// A failure reported by SQLite: its own message ("database is locked", "no such table: x") and
// its extended result code.
class DbError : public Error {
 public:
  DbError(const std::string& message, int code) : Error(message), _code(code) {}
  int code() const { return _code; }
  // The primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...) without the extended bits.
  int primaryCode() const { return _code & 0xff; }

 private:
  int _code;
};

}  // namespace lumra::core::db
