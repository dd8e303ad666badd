#pragma once

#include <string>
#include <vector>

#include "core/db/statement.h"
#include "imessage/models/row.h"

namespace lumra::imessage {

// "?, ?, ?": one positional parameter per value of an IN list.
std::string placeholders(std::size_t count);

// Steps through every row of `statement`.
std::vector<Row> readRows(core::db::Statement& statement);

// Every row of `statement` decoded with `Record::fromRow`.
template <typename Record>
std::vector<Record> readRecords(core::db::Statement& statement) {
  std::vector<Record> records;
  while (statement.step()) records.push_back(Record::fromRow(Row::read(statement)));
  return records;
}

// Binds each value of `values` in turn from parameter `index` on; answers the next index.
template <typename Values>
int bindEach(core::db::Statement& statement, int index, const Values& values) {
  for (const auto& value : values) statement.bind(index++, value);
  return index;
}

}  // namespace lumra::imessage
