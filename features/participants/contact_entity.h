#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lumra::features {

// One contact of the local mirror of the address book. Phones as the address book holds them.
struct ContactEntity {
  QString id{};
  QString displayName{};
  std::optional<QString> photoLocalUrl{};
  QStringList phones{};
  QStringList emails{};

  bool operator==(const ContactEntity&) const = default;
};

}  // namespace lumra::features
