/*
 * Builds parameter lists for SQL, where 2 gives "?, ?" and 0 gives empty text, and collects a
 * statement's rows in step order.
 */
#include "imessage/db_queries/query_rows.h"

namespace lumra::imessage {

std::string placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i ? ", ?" : "?";
  return text;
}

std::vector<Row> readRows(core::db::Statement& statement) {
  std::vector<Row> rows;
  while (statement.step()) rows.push_back(Row::read(statement));
  return rows;
}

}  // namespace lumra::imessage
