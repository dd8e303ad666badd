#pragma once

namespace lumra::testing {

// CREATE statements of the Messages database's tables and indexes.
extern const char* const kMessagesSchema;

}  // namespace lumra::testing
