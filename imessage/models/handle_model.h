#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "imessage/models/row.h"

namespace lumra::imessage {

// A participant address: one row of the Messages database's `handle` table.
struct HandleModel {
  std::int64_t rowId = 0;  // what messages refer to as their handle id
  QString id{};              // a phone number or an e-mail address
  std::optional<QString> country{};
  QString service = "iMessage";
  std::optional<QString> uncanonicalizedId{};

  static HandleModel fromRow(const Row& row);
  bool operator==(const HandleModel&) const = default;
};

}  // namespace lumra::imessage
