#pragma once

#include <QString>
#include <chrono>

namespace lumra::core {

// True when the JSON web token's "exp" lies at or before `now`, or when the token cannot be
// read as one (so that an unreadable token is refreshed rather than resent forever).
bool isJwtExpired(const QString& token, std::chrono::system_clock::time_point now);

}  // namespace lumra::core
