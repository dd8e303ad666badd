/*
 * Fills a Messages fixture database with chats that read like a real account, and puts their
 * people into an address book file. Two fixed tables, people and exchanges, are combined by index,
 * so who writes what, and how long before `end`, is the same on every run, while the lifelike
 * messages get random GUIDs. The functions that build chats add the handle, then the chat, then
 * its messages, because each step needs the row id of the one before. appendIncoming instead looks
 * up a stored chat and adds one row to it.
 */
#include "testing/messages_fixture/lifelike_chats.h"

#include <QUuid>
#include <array>
#include <stdexcept>

#include "platform/address_book/json_file_address_book.h"
#include "testing/messages_fixture/messages_scenarios.h"

namespace lumra::testing {

namespace {

// The position in this table matters: addLifelikeChats derives a chat's exchange, age and read
// state from it, and its groups name their members by index, up to 16. Reordering the entries
// changes all of these, and the table must keep at least 17 of them.
const std::vector<LifelikePerson>& people() {
  static const std::vector<LifelikePerson> all = {
      {"Maya Fischer", "+14155550142"},      {"Jonas Berg", "+14155550177"},
      {"Priya Raman", "priya.raman@fastmail.com"}, {"Leo Martins", "+447700900123"},
      {"Hana Sato", "+819012345678"},        {"Omar Haddad", "omar@haddad.dev"},
      {"Clara Novak", "+420601234567"},      {"Theo Lambert", "+33612345678"},
      {"Aisha Bello", "+2348012345678"},     {"Nils Andersson", "+46701234567"},
      {"Grace Kim", "grace.kim@icloud.com"}, {"Mateo Rossi", "+393471234567"},
      {"Ines Duarte", "+351912345678"},      {"Sam Whitaker", "+16175550199"},
      {"Lena Vogel", "+4915112345678"},      {"Ravi Menon", "+919812345678"},
      {"Zoe Carter", "zoe@carter.studio"},   {"Yusuf Demir", "+905321234567"},
      {"Elena Petrova", "+79161234567"},     {"Ben Okoro", "+12125550163"},
      {"Freya Lund", "+4520123456"},         {"Diego Alvarez", "+5215512345678"},
      {"Noor Aziz", "noor.aziz@proton.me"},  {"Oscar Webb", "+61412345678"},
      {"Mina Park", "+821012345678"},        {"Felix Hartmann", "+436641234567"},
      {"Lucia Gomez", "+34612345678"},       {"Arjun Shah", "+14085550124"},
      {"Tessa Moore", "tessa.moore@gmail.com"}, {"Kai Nakamura", "+818012345678"},
  };
  return all;
}

// Short exchanges; odd lines are the user's.
const std::vector<std::vector<const char*>>& exchanges() {
  // Lines count from 0 within an exchange, so the first is the other person's. The 12 exchanges
  // hold 28 lines in total, which is the cycle length of the long chat.
  static const std::vector<std::vector<const char*>> all = {
      {"Are we still on for Saturday?", "Yes! 7pm at the usual place", "Perfect, I'll book a table"},
      {"Did you see the game last night?", "Missed it, was it good?", "Overtime win, unreal"},
      {"Can you send me the slides from today?", "Sure, give me 10 min"},
      {"Landed safely ✈️", "Welcome back!", "Thanks, exhausted but happy"},
      {"Happy birthday!! 🎉", "Thank you so much!"},
      {"The plumber is coming at 9 tomorrow", "Great, I'll leave the key under the mat"},
      {"Lunch next week?", "Tuesday works for me", "Tuesday it is"},
      {"Running 5 minutes late, sorry"},
      {"Just finished the book you lent me", "And?", "Loved the ending. Let's talk about it"},
      {"Can you pick up milk on the way home?", "On it"},
      {"Your package arrived, I put it inside", "You're the best"},
      {"What's the wifi password again?", "Sunflower2024, capital S"},
  };
  return all;
}

// Uses the default service of HandleSpec. Calling it again for the same address gives the same
// row, which lets the groups share handles with the one-to-one chats.
std::int64_t handleOf(MessagesFixture& fixture, const std::string& address) {
  return fixture.addHandle({address});
}

// Random, so a test can't expect a fixed value, and repeated appendIncoming calls on one database
// don't reuse a GUID.
std::string newGuid() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// Each line of the long chat names its place, counted from the first.
void addLongLifelikeChat(MessagesFixture& fixture, const LifelikePerson& person, int messages,
                         const QDateTime& end) {
  // One transaction for the whole chat spares a commit per message, which counts at the 10,000
  // messages of the local run.
  fixture.batch([&] {
    const auto handle = handleOf(fixture, person.address);
    const auto chat = fixture.addChat({.guid = "iMessage;-;" + person.address,
                                       .chatIdentifier = person.address,
                                       .handles = {handle}});
    // Flattens the exchanges into one list to cycle through. Copying the pointers is enough, as
    // they point to string literals.
    std::vector<const char*> lines;
    for (const auto& exchange : exchanges())
      lines.insert(lines.end(), exchange.begin(), exchange.end());
    // The last message lands on `end` and the others lie 600 seconds apart before it. With 10,000
    // messages, i = 0 gives -9,999 * 600 = -5,999,400 seconds, about 69 days before `end`. Message
    // 28 starts again with the first line, and its suffix "(29)" tells the two apart.
    for (int i = 0; i < messages; ++i) {
      // The sender follows the place in the chat, not the place in the exchange.
      const bool fromMe = i % 2 == 1;
      const auto text = std::string(lines[i % lines.size()]) + " (" + std::to_string(i + 1) + ")";
      // `text` stays unset, so a reader gets the words from the archived body alone. The user's
      // own rows carry handle 0.
      fixture.addMessage({.guid = newGuid(),
                          .chats = {chat},
                          .date = messagesDate(end.addSecs(qint64(i - messages + 1) * 600)),
                          .attributedBody = archivedBody(text),
                          .handleId = fromMe ? 0 : handle,
                          .isFromMe = fromMe,
                          .isRead = true,
                          .isSent = fromMe,
                          .isDelivered = true});
    }
  });
}

}  // namespace

// Kept out of people(), so addLifelikeChats neither creates a chat for this person nor returns
// them; addLocalRunChats adds both the chat and the contact itself. The static keeps the returned
// reference valid.
const LifelikePerson& localRunLongChatPerson() {
  static const LifelikePerson person{"Rosa Lindqvist", "+46709876543"};
  return person;
}

std::vector<LifelikePerson> addLifelikeChats(MessagesFixture& fixture, const QDateTime& end) {
  const auto& all = people();
  fixture.batch([&] {
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto& person = all[i];
      const auto handle = handleOf(fixture, person.address);
      const auto chat = fixture.addChat({.guid = "iMessage;-;" + person.address,
                                         .chatIdentifier = person.address,
                                         .handles = {handle}});
      // Wraps around the 12 exchanges: person 12 gets exchange 0 again.
      const auto& lines = exchanges()[i % exchanges().size()];
      // Chats further down the list are older: hours apart at the top, days further down.
      auto at = end.addSecs(-static_cast<qint64>(i * i) * 1800 - 60 * lines.size());
      // Every third chat was read on the phone; the others wait.
      const bool read = i % 3 == 0;
      // `at` starts one minute per line too early and moves on before each message, so the last
      // line falls exactly i * i * 1800 seconds before `end`. For i = 0 with three lines that is
      // 120, 60 and 0 seconds before; for i = 29, the last person, it ends about 17.5 days before.
      for (std::size_t line = 0; line < lines.size(); ++line) {
        const bool fromMe = line % 2 == 1;
        at = at.addSecs(60);
        // The user's own lines count as read even in a waiting chat; the incoming ones there stay
        // unread, including those the user has answered.
        fixture.addMessage({.guid = newGuid(),
                            .chats = {chat},
                            .date = messagesDate(at),
                            .attributedBody = archivedBody(lines[line]),
                            .handleId = fromMe ? 0 : handle,
                            .isFromMe = fromMe,
                            .isRead = fromMe || read,
                            .isSent = fromMe,
                            .isDelivered = true});
      }
    }
    // Indexes into people(), used without a bounds check. The first of each group sends its
    // opener, and `openers` needs one entry per group.
    const std::array<std::vector<std::size_t>, 3> groups = {{{0, 1, 3}, {2, 5, 10, 16}, {4, 8, 13}}};
    const char* openers[] = {"Who's bringing snacks for the hike?", "Standup moved to 10:30",
                             "Photos from the wedding are up!"};
    for (std::size_t g = 0; g < groups.size(); ++g) {
      std::vector<std::int64_t> handles;
      // The loop above has already added these addresses, so this finds their existing handle
      // rows.
      for (const auto member : groups[g]) handles.push_back(handleOf(fixture, all[member].address));
      const std::string identifier = "chat" + std::to_string(880011 + g);
      const auto chat = fixture.addChat({.guid = "iMessage;+;" + identifier,
                                         .style = 43,
                                         .chatIdentifier = identifier,
                                         .handles = handles});
      // The openers lie 1.5, 3 and 4.5 hours before `end`, which mixes the groups in with the
      // newest one-to-one chats. They stay unread because isRead keeps its default of false.
      fixture.addMessage({.guid = newGuid(),
                          .chats = {chat},
                          .date = messagesDate(end.addSecs(-5400 * static_cast<qint64>(g + 1))),
                          .attributedBody = archivedBody(openers[g]),
                          .handleId = handles.front(),
                          .isDelivered = true});
    }
  });
  return all;
}

void appendIncoming(MessagesFixture& fixture, const std::string& chatGuid, const std::string& text) {
  // A chat can have several handles; sorting makes the choice stable and takes the one with the
  // lowest row id.
  auto rows = fixture.writer().query(
      "SELECT chat.ROWID, (SELECT handle_id FROM chat_handle_join j WHERE j.chat_id = chat.ROWID "
      "ORDER BY handle_id LIMIT 1) FROM chat WHERE guid = ?",
      chatGuid);
  // Thrown before anything is written to the message tables; the command line tool prints the text
  // and exits with 1.
  if (!rows.step()) throw std::runtime_error("No chat " + chatGuid);
  const auto chat = rows.get<std::int64_t>(0);
  const auto handle = rows.get<std::int64_t>(1);
  // Needs no batch: addMessage stores the message and its chat join in one transaction, so an app
  // reading the database never sees one without the other.
  fixture.addMessage({.guid = newGuid(),
                      .chats = {chat},
                      .date = messagesDate(QDateTime::currentDateTimeUtc()),
                      .attributedBody = archivedBody(text),
                      .handleId = handle,
                      .isDelivered = true});
}

void addLongChat(MessagesFixture& fixture, const std::string& address, int messages,
                 const QDateTime& end) {
  fixture.batch([&] {
    const auto handle = handleOf(fixture, address);
    const auto chat = fixture.addChat(
        {.guid = "iMessage;-;" + address, .chatIdentifier = address, .handles = {handle}});
    // GUIDs run from "long-0" and don't include the address, so a second call on the same database
    // would repeat them. For three messages the dates are `end` minus 2, 1 and 0 seconds. The
    // words go into the text column here, with no archived body.
    for (int i = 0; i < messages; ++i) {
      const bool fromMe = i % 2 == 1;
      fixture.addMessage({.guid = "long-" + std::to_string(i),
                          .chats = {chat},
                          .date = messagesDate(end.addSecs(i - messages + 1)),
                          .text = "Message " + std::to_string(i),
                          .handleId = fromMe ? 0 : handle,
                          .isFromMe = fromMe});
    }
  });
}

void addLocalRunChats(MessagesFixture& fixture, const QString& addressBook) {
  addAllScenarios(fixture);
  const auto now = QDateTime::currentDateTimeUtc();
  // The newest lifelike message is two minutes old. The result is a copy of the table, so the long
  // chat's person can be appended without changing it.
  auto people = addLifelikeChats(fixture, now.addSecs(-120));
  addLongLifelikeChat(fixture, localRunLongChatPerson(), kLocalRunLongChatMessages,
                      now.addDays(-1));
  people.push_back(localRunLongChatPerson());
  platform::JsonFileAddressBook book(addressBook);
  for (const auto& person : people) {
    const auto address = QString::fromStdString(person.address);
    const auto name = QString::fromStdString(person.name);
    // Addresses are either numbers in "+" form or e-mail addresses, so the first character decides
    // which contact field is filled.
    const bool phone = address.startsWith('+');
    // The address doubles as the contact's id. The name splits at the first space: "A B C" gives
    // "A" as given name and "B C" as family name.
    book.putContact({.id = address,
                     .displayName = name,
                     .givenName = name.section(' ', 0, 0),
                     .familyName = name.section(' ', 1),
                     .phones = phone ? std::vector<platform::AddressBookPhone>{{.number = address,
                                                                                .normalizedNumber = address,
                                                                                .label = "mobile",
                                                                                .isPrimary = true}}
                                     : std::vector<platform::AddressBookPhone>{},
                     .emails = phone ? QStringList{} : QStringList{address}});
  }
}

}  // namespace lumra::testing
