#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace lumra::core {

// The environment file ".env": KEY=VALUE lines shipped beside the application. Blank lines and
// lines starting with "#" are skipped; a value may be wrapped in double quotes.
class EnvFile {
 public:
  static constexpr char kFileName[] = ".env";
  // Where tests and the local run point at another file.
  static constexpr char kPathVariable[] = "LUMRA_ENV_FILE";

  static EnvFile parse(const QString& text);
  // The file named by LUMRA_ENV_FILE, else ".env" beside the executable; NotFoundError when
  // it cannot be read.
  static EnvFile load();

  std::optional<QString> value(const QString& key) const;
  // The value of `key`; StateError "<key> is not set" when absent.
  QString require(const QString& key) const;

 private:
  QHash<QString, QString> _values;
};

}  // namespace lumra::core
