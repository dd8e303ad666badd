#pragma once

#include <QString>
#include <QUrl>

namespace lumra::conversation {

// "tel:" and "mailto:" addresses whose path is exactly the stored number or address: every
// character that could start a query, a fragment or an authority is percent-encoded, so a
// stored value can never reach past the path.
QUrl phoneCallUrl(const QString& number);
QUrl emailUrl(const QString& address);

}  // namespace lumra::conversation
