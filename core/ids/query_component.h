#pragma once

#include <QString>

namespace lumra::core {

// URI query component coding of an id's native text: RFC 2396 unreserved marks stay,
// a space becomes "+", every other UTF-8 byte becomes "%XX" (upper-case hex).
QString encodeQueryComponent(const QString& text);

// The inverse; a malformed escape or bytes that are not UTF-8 throw FormatError.
QString decodeQueryComponent(const QString& text);

}  // namespace lumra::core
