#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumra::testing {

// The cases of a JSON fixture in tests/telegram/fixtures: an array of objects.
std::vector<nlohmann::json> tdlibFixture(const QString& name);

// The case of that "name".
nlohmann::json tdlibFixtureCase(const QString& file, const std::string& name);

// A case's "name", for table failures.
std::string caseName(const nlohmann::json& fixtureCase);

}  // namespace lumra::testing
