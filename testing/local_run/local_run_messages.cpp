/*
 * Writes a Messages database and its address book for a local run, then points the app at the
 * folder through an environment variable.
 */
#include "testing/local_run/local_run_messages.h"

#include <QDir>
#include <QStandardPaths>

#include "testing/messages_fixture/lifelike_chats.h"
#include "testing/messages_fixture/messages_fixture.h"

namespace lumra::testing {

QString useLocalRunMessages(const QString& home) {
  const QString messages = home + QStringLiteral("/Library/Messages");
  QDir().mkpath(messages);
  const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(support);
  const QString database = messages + QStringLiteral("/chat.db");
  {
    // The block destroys the fixture, and so ends its work on the database, before the path is
    // handed out.
    MessagesFixture fixture(database.toStdString());
    addLocalRunChats(fixture, QDir(support).filePath(QStringLiteral("address_book.json")));
  }
  qputenv("LUMRA_MESSAGES_FOLDER", messages.toUtf8());
  return database;
}

}  // namespace lumra::testing
