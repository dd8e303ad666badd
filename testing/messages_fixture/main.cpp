#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <exception>

#include "testing/messages_fixture/lifelike_chats.h"
#include "testing/messages_fixture/messages_scenarios.h"

// Writes a Messages database for tests and the local run:
//   messages_fixture <file>                       every scenario
//   messages_fixture <file> --bulk 2000 100       2,000 chats of 100 messages each
//   messages_fixture <file> --local-run <book>    every scenario and lifelike chats, whose people
//                                                 go into the address book file <book>
//   messages_fixture <file> --incoming <chat guid> <text>
//                                                 a new message from the chat's person, written
//                                                 into the database in place, now
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Writes a Messages database with test scenarios.");
  parser.addHelpOption();
  parser.addPositionalArgument("file", "The database to write (replaced when it exists).");
  parser.addOption({"bulk", "Write <chats> chats (give the messages per chat after the file).",
                    "chats"});
  parser.addOption({"local-run", "Add lifelike chats, their people into <book>.", "book"});
  parser.addOption({"incoming", "Append a message from the person of <chat> (give the text after "
                                "the file).", "chat"});
  parser.process(app);
  const auto arguments = parser.positionalArguments();
  if (arguments.isEmpty()) parser.showHelp(1);
  const QString file = arguments.first();
  const bool inPlace = parser.isSet("incoming");
  if (!inPlace)
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
  try {
    lumra::testing::MessagesFixture fixture(file.toStdString());
    if (inPlace) {
      lumra::testing::appendIncoming(fixture, parser.value("incoming").toStdString(),
                                     arguments.value(1, "Hello!").toStdString());
    } else if (parser.isSet("local-run")) {
      lumra::testing::addLocalRunChats(fixture, parser.value("local-run"));
    } else if (parser.isSet("bulk")) {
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
