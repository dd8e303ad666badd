/*
 * Keeps string pairs in memory and mirrors them to one file laid out as magic, salt, nonce and
 * sealed JSON. init must finish before read, write or remove, which throw otherwise. It takes the
 * salt from the existing file or makes a new one, derives the key in a worker thread and lets load
 * decrypt the entries. write and remove change a copy of the map, pass it to persist and adopt it
 * only once that has returned.
 */
#include "core/secure_storage/secure_storage.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/json_support.h"
#include "core/logging/log_categories.h"

namespace lumra::core {

namespace {

constexpr char kMagic[] = "LUMRASS1";
// Leaves out the literal's terminating zero, so 8 bytes of magic reach the file.
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;
// 8 + 16 + 24 = 48 bytes; the sealed data starts right after them.
constexpr qsizetype kHeaderSize =
    kMagicSize + crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES;

const unsigned char* bytes(const QByteArray& data, qsizetype offset = 0) {
  return reinterpret_cast<const unsigned char*>(data.constData()) + offset;
}

}  // namespace

SecureStorage::SecureStorage(QString password, QString folder, QString containerName)
    : _password(std::move(password)), _filePath(QDir(folder).filePath(containerName)) {
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) throw StateError("libsodium could not be initialised");
}

SecureStorage::~SecureStorage() {
  sodium_memzero(_key.data(), _key.size());
}

QCoro::Task<> SecureStorage::init() {
  if (_initialised) co_return;
  QByteArray contents;
  if (QFile file(_filePath); file.open(QIODevice::ReadOnly)) contents = file.readAll();
  const bool hasHeader = contents.size() >= kHeaderSize && contents.startsWith(kMagic);
  if (hasHeader) {
    // The key depends on the salt, so the file opens only with the salt it was sealed under.
    std::memcpy(_salt.data(), bytes(contents, kMagicSize), _salt.size());
  } else {
    randombytes_buf(_salt.data(), _salt.size());
  }

  const QByteArray password = _password.toUtf8();
  const Salt salt = _salt;
  // The worker captures copies and not this, because the object may be destroyed while the
  // derivation runs.
  auto derivation = QtConcurrent::run([password, salt] {
    Key key{};
    if (crypto_pwhash(key.data(), key.size(), password.constData(),
                      static_cast<unsigned long long>(password.size()), salt.data(),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_DEFAULT) != 0)
      throw StateError("Not enough memory to derive the storage key");
    return key;
  });
  // Expires when this object is destroyed, so the resumed coroutine can leave without touching its
  // members.
  std::weak_ptr<void> alive = _alive;
  Key key = co_await derivation;
  if (alive.expired()) co_return;
  _key = key;
  sodium_memzero(key.data(), key.size());
  // Later writes need only the key and the salt, which stay in memory.
  _password.clear();
  // Set before the contents are examined, so a store that starts empty can still be used; its next
  // write replaces the file.
  _initialised = true;

  if (contents.isEmpty()) co_return;
  // load relies on this check: below 48 + 16 = 64 bytes its plaintext size would be negative.
  if (!hasHeader || contents.size() < kHeaderSize + qsizetype(crypto_secretbox_MACBYTES)) {
    qCWarning(lcCore) << "Secure storage file is not in a known format; starting empty";
    co_return;
  }
  load(contents);
}

void SecureStorage::load(const QByteArray& contents) {
  const unsigned char* nonce = bytes(contents, kMagicSize + crypto_pwhash_SALTBYTES);
  const auto sealedSize = contents.size() - kHeaderSize;
  // The authentication tag takes 16 bytes: a file of 100 bytes has 52 sealed bytes and 36 of
  // plaintext.
  QByteArray plain(sealedSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
  // A wrong password or altered contents both end here, as the tag no longer matches.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 bytes(contents, kHeaderSize), sealedSize, nonce,
                                 _key.data()) != 0) {
    qCWarning(lcCore) << "Secure storage file failed authentication; starting empty";
    return;
  }
  try {
    const auto json = nlohmann::json::parse(plain.toStdString());
    // Filled aside, so an exception half-way leaves _entries untouched instead of partly loaded.
    Entries entries;
    for (const auto& [key, value] : json.items())
      entries.emplace(QString::fromStdString(key), value.get<QString>());
    _entries = std::move(entries);
  } catch (const std::exception& error) {
    qCWarning(lcCore) << "Secure storage contents are unreadable; starting empty:" << error.what();
  }
  sodium_memzero(plain.data(), plain.size());
}

std::optional<QString> SecureStorage::read(const QString& key) const {
  requireInitialised();
  const auto it = _entries.find(key);
  if (it == _entries.end()) return std::nullopt;
  return it->second;
}

void SecureStorage::write(const QString& key, const QString& value) {
  requireInitialised();
  Entries next = _entries;
  next[key] = value;
  persist(next);
  _entries = std::move(next);
}

void SecureStorage::remove(const QString& key) {
  requireInitialised();
  // An absent key costs no file write.
  if (!_entries.contains(key)) return;
  Entries next = _entries;
  next.erase(key);
  persist(next);
  _entries = std::move(next);
}

void SecureStorage::persist(const Entries& entries) const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : entries) json[key.toStdString()] = value;
  std::string plain = json.dump();

  QByteArray contents(kHeaderSize + qsizetype(crypto_secretbox_MACBYTES + plain.size()),
                      Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(contents.data());
  std::memcpy(out, kMagic, kMagicSize);
  // The salt is stored unencrypted, since the next init needs it before it has a key.
  std::memcpy(out + kMagicSize, _salt.data(), _salt.size());
  unsigned char* nonce = out + kMagicSize + crypto_pwhash_SALTBYTES;
  // The key stays the same across writes, and crypto_secretbox must not see the same nonce twice
  // under one key.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + kHeaderSize, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, _key.data());
  sodium_memzero(plain.data(), plain.size());

  if (!QDir().mkpath(QFileInfo(_filePath).absolutePath()))
    throw StateError("Cannot create the secure storage folder");
  QSaveFile file(_filePath);
  // QSaveFile writes to a temporary file that replaces the target only in commit, so a failure at
  // any of these steps keeps the previous file. The permissions are narrowed before the first byte
  // is written.
  if (!file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(contents) != contents.size() || !file.commit())
    throw StateError("Cannot write the secure storage file: " + file.errorString().toStdString());
}

void SecureStorage::requireInitialised() const {
  if (!_initialised) throw StateError("Secure storage used before init");
}

}  // namespace lumra::core
