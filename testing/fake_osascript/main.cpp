/*
 * Command-line front for the simulated `osascript`: it gathers the script from the arguments,
 * plays it on the app whose database the environment names, and passes on the output, error text
 * and exit code.
 */
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "testing/fake_osascript/fake_osascript.h"

// `osascript -e <line> [-e <line> ...]` on the simulated Messages app whose chat.db
// LUMRA_SIMULATED_MESSAGES_DB names.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const auto arguments = application.arguments().mid(1);
  QStringList lines;
  for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
    if (arguments[i] != QLatin1String("-e")) break;
    lines << arguments[i + 1];
  }
  const auto database = qEnvironmentVariable(lumra::testing::FakeOsascript::kDatabaseVariable);
  // Each line must account for two arguments, which catches anything left over: `-e a -e` gives
  // one line but three arguments, so the usage text is printed and the exit code is 2.
  if (lines.isEmpty() || lines.size() * 2 != arguments.size() || database.isEmpty()) {
    std::fputs("usage: LUMRA_SIMULATED_MESSAGES_DB=<chat.db> fake_osascript -e <script>\n", stderr);
    return 2;
  }
  try {
    lumra::testing::SimulatedMessagesApp app(database);
    // Joined by line breaks because `play` takes each line as a statement.
    const auto result = lumra::testing::FakeOsascript::play(app, lines.join(u'\n'));
    std::fputs(result.standardOutput.toUtf8().constData(), stdout);
    std::fputs(result.standardError.toUtf8().constData(), stderr);
    return result.exitCode;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fake_osascript: %s\n", error.what());
    return 1;
  }
}
