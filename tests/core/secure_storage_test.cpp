/*
 * Exercises the encrypted store against real files in a temporary folder. Entries are written
 * through one store and read back through another opened on the same folder, which stands in for a
 * restart of the app. Between the two, the damage cases rewrite the file, and other cases look at
 * its raw bytes or open it with a different password. The first store must be gone before its
 * successor is judged, which is why inner scopes and temporaries end its life early.
 */
#include "core/secure_storage/secure_storage.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/test_support.h"

namespace lumra::testing {
namespace {

using core::SecureStorage;

// Waits for init() to finish, so callers can read and write at once. The long limit leaves room
// for the slow key derivation.
std::unique_ptr<SecureStorage> openStore(const TempDir& dir, const QString& password = "pw-1") {
  auto store = std::make_unique<SecureStorage>(password, dir.path());
  await(store->init(), 60s);
  return store;
}

// A file that cannot be opened reads as an empty array.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that; a failed open ends this helper but not the calling
// test.
void overwrite(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(data);
}

TEST(SecureStorageTest, EntriesSurviveARestartAndNeverReachTheDiskInClear) {
  TempDir dir;
  {
    auto store = openStore(dir);
    store->write("auth_session", "secret-value-1");
    store->write("other", "secret-value-2");
    store->remove("other");
    // Removing an unknown key must be harmless, and must not disturb the entries already stored.
    store->remove("never-written");
  }
  auto store = openStore(dir);
  EXPECT_EQ(store->read("auth_session"), "secret-value-1");
  EXPECT_EQ(store->read("other"), std::nullopt);
  const QByteArray file = contents(store->filePath());
  // The prefix is common to both values, so this covers the removed entry too.
  EXPECT_FALSE(file.contains("secret-value"));
  EXPECT_FALSE(file.contains("auth_session"));
}

TEST(SecureStorageTest, EveryWriteUsesAFreshNonce) {
  TempDir dir;
  auto store = openStore(dir);
  store->write("k", "v");
  const QByteArray first = contents(store->filePath());
  // Key and value are the same as before, so equal bytes would mean the encryption repeated
  // itself.
  store->write("k", "v");
  EXPECT_NE(contents(store->filePath()), first);
}

// A damaged or foreign file leaves the store empty and writable, never failing.
struct Damage {
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // Takes the bytes of a good file and returns those to put in its place.
  std::function<QByteArray(QByteArray)> apply;
};

class SecureStorageDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(SecureStorageDamageTest, StartsEmptyAndRecovers) {
  TempDir dir;
  QString path;
  {
    auto store = openStore(dir);
    store->write("auth_session", "{}");
    path = store->filePath();
  }
  overwrite(path, GetParam().apply(contents(path)));

  auto store = openStore(dir);
  EXPECT_EQ(store->read("auth_session"), std::nullopt);
  store->write("auth_session", "fresh");
  // Reads through yet another store, which proves the new entry reached the disk and not just the
  // memory of the recovered one.
  EXPECT_EQ(openStore(dir)->read("auth_session"), "fresh");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, SecureStorageDamageTest,
    ::testing::Values(Damage{"FlippedCiphertextByte",
                             [](QByteArray data) {
                               // Flips the lowest bit of the last byte: 0x41 would become 0x40.
                               data[data.size() - 1] = char(data[data.size() - 1] ^ 0x01);
                               return data;
                             }},
                      Damage{"ChangedSalt",
                             [](QByteArray data) {
                               data[10] = char(data[10] ^ 0x80);
                               return data;
                             }},
                      Damage{"Truncated", [](QByteArray data) { return data.left(30); }},
                      Damage{"PlainText",
                             [](QByteArray) { return QByteArray(R"({"auth_session":"x"})"); }},
                      Damage{"Empty", [](QByteArray) { return QByteArray(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SecureStorageTest, AnotherPasswordCannotReadTheEntries) {
  TempDir dir;
  // The temporary store is destroyed at the end of this statement, before the second password is
  // tried.
  openStore(dir, "pw-1")->write("auth_session", "value");
  EXPECT_EQ(openStore(dir, "pw-2")->read("auth_session"), std::nullopt);
}

}  // namespace
}  // namespace lumra::testing
