#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumra::imessage {

// The text of a message's archived attributed string (message.attributedBody).
class AttributedBodyDecoder {
 public:
  // None for empty bytes, for a body without an attributed string, and (with one debug line)
  // for bytes that do not decode; never raises. The text is trimmed.
  static std::optional<QString> convertAttributedBody(const QByteArray& bytes);
};

}  // namespace lumra::imessage
