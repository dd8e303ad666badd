/*
 * Checks loading the TDLib JSON library: the real one opens and answers a synchronous call, and
 * unusable paths are refused with an exception.
 */
#include "telegram/engine/tdlib/td_json_library.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_support.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

TEST(TdJsonLibrary, RealLibraryExecutesGetOptionVersion) {
  auto library = TdJsonLibrary::open(testing::realTdjsonPath());
  // execute() returns the answer directly, so neither a client nor a receive loop is needed.
  auto answer = library->execute(R"({"@type":"getOption","name":"version","@extra":7})");
  ASSERT_TRUE(answer);
  const auto value = nlohmann::json::parse(*answer);
  EXPECT_EQ(value["@type"], "optionValueString");
  // The exact version is fixed, so replacing the library means changing this value too.
  EXPECT_EQ(value["value"], "1.8.52");
}

TEST(TdJsonLibrary, OpensOnlyAnAbsolutePathThatLoads) {
  testing::TempDir dir;
  // An empty path, a bare name that the system loader would search for by itself, and an absolute
  // path in a fresh directory that holds no such file.
  for (const QString& path :
       {QString(), QStringLiteral("libtdjson.so"), dir.file(QStringLiteral("libtdjson.so"))}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_THROW(TdJsonLibrary::open(path), TdlibCoreException);
  }
}

}  // namespace
}  // namespace lumra::telegram
