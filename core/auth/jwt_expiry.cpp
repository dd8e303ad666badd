/*
 * Reads the expiry from a token's payload without verifying its signature.
 */
#include "core/auth/jwt_expiry.h"

#include <QByteArray>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace lumra::core {

bool isJwtExpired(const QString& token, std::chrono::system_clock::time_point now) {
  const QStringList parts = token.split('.');
  if (parts.size() != 3) return true;
  const auto decoded = QByteArray::fromBase64Encoding(
      parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                               QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return true;
  // With the last argument false, a parse error yields a discarded value instead of an exception,
  // and is_object() is false for it.
  const auto payload = nlohmann::json::parse(decoded.decoded.toStdString(), nullptr, false);
  if (!payload.is_object()) return true;
  const auto exp = payload.find("exp");
  if (exp == payload.end() || !exp->is_number()) return true;
  // Fractions are cut off: 1700.9 becomes 1700, and at exactly 1700 the token already counts as
  // expired.
  const auto expiry = std::chrono::system_clock::time_point(
      std::chrono::seconds(static_cast<std::int64_t>(exp->get<double>())));
  return expiry <= now;
}

}  // namespace lumra::core
