/*
 * Pins the exception's two ways of being built, directly from a message and a source or from a
 * TDLib error object, by checking the what() text and the optional code and client id.
 */
#include "telegram/engine/tdlib_core_exception.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace lumra::telegram {
namespace {

TEST(TdlibCoreException, TextNamesTheSource) {
  TdlibCoreException error("Failed to start worker", "TdlibReceiveManager");
  EXPECT_STREQ(error.what(), "TdlibCoreException[TdlibReceiveManager] Failed to start worker");
  EXPECT_FALSE(error.code().has_value());
  EXPECT_FALSE(error.clientId().has_value());
}

TEST(TdlibCoreException, FromTdTakesMessageCodeAndClientId) {
  const auto td = nlohmann::json::parse(
      R"({"@type":"error","code":400,"message":"PASSWORD_HASH_INVALID","@client_id":3})");
  // The client id is read from "@client_id", the key TDLib adds beside the error's own fields.
  const auto error = TdlibCoreException::fromTd("TdlibGetWrapper", td);
  EXPECT_STREQ(error.what(), "TdlibCoreException[TdlibGetWrapper] PASSWORD_HASH_INVALID");
  EXPECT_EQ(error.code(), 400);
  EXPECT_EQ(error.clientId(), 3);
  EXPECT_EQ(error.source(), "TdlibGetWrapper");
}

}  // namespace
}  // namespace lumra::telegram
