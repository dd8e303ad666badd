#pragma once

#include <QDateTime>
#include <QString>
#include <string>
#include <vector>

#include "testing/messages_fixture/messages_fixture.h"

namespace lumra::testing {

// A person of the lifelike chats, as the address book would hold them.
struct LifelikePerson {
  std::string name;
  std::string address;  // a phone number or an e-mail address
};

// A few dozen one-to-one chats and three groups that read like a real account: short exchanges
// over the last weeks, some answered by the user, some waiting unread, the newest `end`.
// Answers the people of the chats.
std::vector<LifelikePerson> addLifelikeChats(MessagesFixture& fixture, const QDateTime& end);

// The local run's long chat: `kLocalRunLongChatMessages` messages with one person, ten minutes
// apart, ending a day ago, read.
inline constexpr int kLocalRunLongChatMessages = 10'000;
const LifelikePerson& localRunLongChatPerson();

// What the local run shows: every scenario, the lifelike chats ending now and the long chat,
// their people put into the address book file at `addressBook`.
void addLocalRunChats(MessagesFixture& fixture, const QString& addressBook);

// Writes an incoming message from the chat's person (the first member of a group) now; the
// chat must exist. For a database in use, as a person writing while the app runs.
void appendIncoming(MessagesFixture& fixture, const std::string& chatGuid, const std::string& text);

// One one-to-one chat with `messages` messages, one a second until `end`, alternating between
// the person and the user.
void addLongChat(MessagesFixture& fixture, const std::string& address, int messages,
                 const QDateTime& end);

}  // namespace lumra::testing
