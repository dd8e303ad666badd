/*
 * Signs and checks HS256 JSON web tokens with one secret per object, and makes random tokens and
 * SHA-256 digests. Signing and verifying share that secret and one unpadded base64url form, so a
 * token passes only under an equal secret. Claims come back uninterpreted: an expiry among them is
 * left for the caller to judge.
 */
#include "testing/fake_backend/fake_tokens.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace lumra::testing {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::string base64Url(const QByteArray& bytes) {
  return bytes.toBase64(kBase64Url).toStdString();
}

// The generator fills whole 32-bit words, so count must be a multiple of 4 or the last bytes stay
// uninitialized; 32 gives 8 words.
QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
  return bytes;
}

}  // namespace

FakeTokens::FakeTokens() : _secret(randomBytes(32).toStdString()) {}

std::string FakeTokens::sign(const nlohmann::json& claims) const {
  const std::string unsigned_ = base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                                base64Url(QByteArray::fromStdString(claims.dump()));
  const QByteArray signature = QMessageAuthenticationCode::hash(
      QByteArray::fromStdString(unsigned_), QByteArray::fromStdString(_secret),
      QCryptographicHash::Sha256);
  return unsigned_ + '.' + base64Url(signature);
}

std::optional<nlohmann::json> FakeTokens::verify(const std::string& token) const {
  const auto lastDot = token.rfind('.');
  const auto firstDot = token.find('.');
  // Rejects text with no dot or a single one: in "a.b" both searches find index 1.
  if (lastDot == std::string::npos || firstDot == lastDot) return std::nullopt;
  const std::string unsigned_ = token.substr(0, lastDot);
  const QByteArray expected = QMessageAuthenticationCode::hash(QByteArray::fromStdString(unsigned_),
                                                               QByteArray::fromStdString(_secret),
                                                               QCryptographicHash::Sha256);
  // The algorithm named in the header is not consulted; the signature is always recomputed as
  // HMAC-SHA256.
  if (base64Url(expected) != token.substr(lastDot + 1)) return std::nullopt;
  const QByteArray payload = QByteArray::fromBase64(
      QByteArray::fromStdString(token.substr(firstDot + 1, lastDot - firstDot - 1)), kBase64Url);
  // With exceptions off, malformed JSON yields a discarded value, which the object check below
  // turns into nullopt.
  auto claims = nlohmann::json::parse(payload.toStdString(), nullptr, false);
  if (!claims.is_object()) return std::nullopt;
  return claims;
}

std::string FakeTokens::random(const std::string& prefix) {
  return prefix + base64Url(randomBytes(24));
}

std::string FakeTokens::sha256Base64Url(const std::string& text) {
  return base64Url(
      QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256));
}

std::int64_t FakeTokens::epochSeconds(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace lumra::testing
