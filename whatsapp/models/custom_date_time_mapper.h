#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>

namespace lumra::whatsapp {

// How the page's dates read: unlike the application's own mapping, integers are seconds.
class CustomDateTimeMapper {
 public:
  // An integer as seconds since the epoch; a text in ISO 8601, else "yyyy-MM-dd HH:mm" (of the
  // part before the first ".") as UTC, else "yyyy-MM-dd" as UTC. Local time except for the last
  // form. RangeError beyond the representable dates, FormatError for an unreadable text,
  // TypeError for anything else.
  static QDateTime decode(const nlohmann::json& value);
};

}  // namespace lumra::whatsapp
