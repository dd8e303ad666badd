/*
 * Reads JSON test cases from the directory compiled in as LUMRA_TELEGRAM_FIXTURES and finds one by
 * its name; a file that does not open throws.
 */
#include "tdlib_fixtures.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace lumra::testing {

std::vector<nlohmann::json> tdlibFixture(const QString& name) {
  QFile file(QDir(QStringLiteral(LUMRA_TELEGRAM_FIXTURES)).filePath(name));
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("missing fixture " + name.toStdString());
  return nlohmann::json::parse(file.readAll().toStdString()).get<std::vector<nlohmann::json>>();
}

nlohmann::json tdlibFixtureCase(const QString& file, const std::string& name) {
  // The file is parsed anew per call, and with duplicate names the first case wins.
  for (nlohmann::json& c : tdlibFixture(file))
    if (caseName(c) == name) return c;
  throw std::runtime_error("no case " + name);
}

std::string caseName(const nlohmann::json& fixtureCase) {
  return fixtureCase.value("name", std::string("unnamed case"));
}

}  // namespace lumra::testing
