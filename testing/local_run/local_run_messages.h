#pragma once

#include <QString>

namespace lumra::testing {

// The local run's fixture Messages database as scripts/run writes it: in `home`'s
// Library/Messages, its people in the address book of the app's support folder, and that folder
// the one the app reads. Answers the database's path.
QString useLocalRunMessages(const QString& home);

}  // namespace lumra::testing
