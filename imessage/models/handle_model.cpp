/*
 * Builds a handle record from a row; a missing or NULL ROWID or id throws RowDecodeError, while a
 * missing service becomes "iMessage".
 */
#include "imessage/models/handle_model.h"

namespace lumra::imessage {

HandleModel HandleModel::fromRow(const Row& row) {
  return {.rowId = row.requiredInteger("ROWID"),
          .id = row.requiredText("id"),
          .country = row.text("country"),
          .service = row.text("service").value_or("iMessage"),
          .uncanonicalizedId = row.text("uncanonicalized_id")};
}

}  // namespace lumra::imessage
