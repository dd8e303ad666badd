#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <exception>

#include "testing/messages_fixture/messages_scenarios.h"

// Writes a Messages database for tests and the local run:
//   messages_fixture <file>                       every scenario
//   messages_fixture <file> --bulk 2000 100       2,000 chats of 100 messages each
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Writes a Messages database with test scenarios.");
  parser.addHelpOption();
  parser.addPositionalArgument("file", "The database to write (replaced when it exists).");
  parser.addOption({"bulk", "Write <chats> chats (give the messages per chat after the file).",
                    "chats"});
  parser.process(app);
  const auto arguments = parser.positionalArguments();
  if (arguments.isEmpty()) parser.showHelp(1);
  const QString file = arguments.first();
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
  try {
    lumra::testing::MessagesFixture fixture(file.toStdString());
    if (parser.isSet("bulk")) {
      const int chats = parser.value("bulk").toInt();
      const int perChat = arguments.size() > 1 ? arguments[1].toInt() : 100;
      lumra::testing::addBulk(fixture, chats, perChat,
                              QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
    } else {
      lumra::testing::addAllScenarios(fixture);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
