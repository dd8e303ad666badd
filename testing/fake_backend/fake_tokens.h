#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lumra::testing {

// Signed JSON web tokens and random opaque tokens for the fake services.
class FakeTokens {
 public:
  FakeTokens();
  // Signs with a secret kept from an earlier run, so that its tokens stay valid.
  explicit FakeTokens(std::string secret) : _secret(std::move(secret)) {}

  const std::string& secret() const { return _secret; }

  // "header.payload.signature" (HS256) with `claims` as the payload.
  std::string sign(const nlohmann::json& claims) const;
  // The payload of a token this signer made; none for anything else.
  std::optional<nlohmann::json> verify(const std::string& token) const;

  static std::string random(const std::string& prefix);
  static std::string sha256Base64Url(const std::string& text);
  static std::int64_t epochSeconds(std::chrono::system_clock::time_point time);

 private:
  std::string _secret;
};

}  // namespace lumra::testing
