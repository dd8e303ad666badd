#pragma once

#include <sodium.h>

#include <QCoroTask>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>

namespace lumra::core {

// The encrypted key-value file store. All entries live in one file: a header with the
// salt of the key derivation, then the entries' JSON sealed with crypto_secretbox under a
// key derived from the password. Every change rewrites the file atomically, readable by
// the owner only. A file that cannot be read or opened starts the store empty.
class SecureStorage {
 public:
  static constexpr auto kDefaultContainerName = "secure_storage";

  SecureStorage(QString password, QString folder, QString containerName = kDefaultContainerName);
  ~SecureStorage();
  SecureStorage(const SecureStorage&) = delete;
  SecureStorage& operator=(const SecureStorage&) = delete;

  // Derives the key (off the GUI thread: it is deliberately slow) and loads the entries.
  QCoro::Task<> init();

  std::optional<QString> read(const QString& key) const;
  // Both persist before returning; a failed write throws and leaves the entries unchanged.
  void write(const QString& key, const QString& value);
  void remove(const QString& key);

  QString filePath() const { return _filePath; }

 private:
  using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;
  using Salt = std::array<unsigned char, crypto_pwhash_SALTBYTES>;
  using Entries = std::map<QString, QString>;

  void load(const QByteArray& contents);
  void persist(const Entries& entries) const;
  void requireInitialised() const;

  QString _password;
  QString _filePath;
  Salt _salt{};
  Key _key{};
  bool _initialised = false;
  Entries _entries;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace lumra::core
