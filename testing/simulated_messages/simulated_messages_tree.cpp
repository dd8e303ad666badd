/*
 * Turns the remembered state and the rows of chat.db into a snapshot of the app's element tree,
 * built afresh on each call. The tree grows from the inside out: a query yields the transcript's
 * groups, the conversation encloses them, the window takes sidebar and conversation, and the app
 * element takes the window and an open menu. Injected failures change the shape here, by leaving
 * out the input or moving the menu. A message's id is its guid behind a fixed prefix, so an id
 * read from the tree leads back to its database row.
 */
#include "testing/simulated_messages/simulated_messages_tree.h"

namespace lumra::testing {

namespace {

constexpr char kMessagePrefix[] = "message:";
constexpr int kShownMessages = 25;

std::vector<SimulatedElement> messageGroups(const SimulatedMessagesState& state,
                                            core::db::Connection& db, const QStringList& actions,
                                            qint64 nowMs) {
  std::vector<SimulatedElement> groups;
  // With only `compose` set there is no chat to read, so the transcript stays empty.
  if (!state.openChat) return groups;
  // A message link scrolls the transcript back to its message.
  const auto shownUpTo = state.selectedGuid.value_or(QString());
  // Sorting newest first makes the limit keep the latest 25 messages up to the selected one. A
  // selected guid with no row in `message` makes the date bound null, and then no message is
  // shown.
  auto rows = db.query(
      "SELECT m.guid, COALESCE(m.text, '') FROM message m "
      "JOIN chat_message_join j ON j.message_id = m.ROWID JOIN chat c ON c.ROWID = j.chat_id "
      "WHERE c.guid = ? AND m.associated_message_type = 0 "
      "AND (? = '' OR m.date <= (SELECT date FROM message WHERE guid = ?)) "
      "ORDER BY m.date DESC LIMIT ?",
      state.openChat->toStdString(), shownUpTo, shownUpTo, kShownMessages);
  while (rows.step()) {
    const auto guid = rows.get<QString>(0);
    // The transcript scrolls as soon as a guid is set, but this flag waits for the clock: with
    // selectedFromMs 1030 the group is unselected at 1029 and selected at 1030.
    const bool selected = state.selectedGuid == guid && nowMs >= state.selectedFromMs;
    // Inserting at the front turns the newest-first rows into reading order, oldest first.
    groups.insert(groups.begin(), SimulatedElement{.id = messageElementId(guid),
                                                   .role = "AXGroup",
                                                   .description = rows.get<QString>(1),
                                                   .selected = selected,
                                                   .actions = actions});
  }
  return groups;
}

}  // namespace

QString messageElementId(const QString& guid) {
  return QLatin1String(kMessagePrefix) + guid;
}

// "message:A1" gives "A1"; the ids of other elements, such as "field" or "sidebar-row", give
// nullopt.
std::optional<QString> messageGuidOf(const QString& elementId) {
  if (!elementId.startsWith(QLatin1String(kMessagePrefix))) return std::nullopt;
  return elementId.mid(static_cast<qsizetype>(std::strlen(kMessagePrefix)));
}

SimulatedElement buildMessagesTree(const SimulatedMessagesState& state, core::db::Connection& db,
                                   const QStringList& messageActions, qint64 nowMs) {
  SimulatedElement sidebar{
      .id = "sidebar",
      .role = "AXGroup",
      .description = "Conversations",
      .children = {
          {.id = "sidebar-row",
           .role = "AXGroup",
           .description = "Selected conversation",
           .selected = true,
           .actions = messageActions},
          {.id = "sidebar-search", .role = "AXTextField", .description = "Search Messages"}}};
  SimulatedElement conversation{
      .id = "conversation",
      .role = "AXGroup",
      .description = "Conversation",
      .children = {{.id = "transcript",
                    .role = "AXScrollArea",
                    .description = "Messages",
                    .children = {{.id = "transcript-list",
                                  .role = "AXList",
                                  .children = messageGroups(state, db, messageActions, nowMs)}}}}};
  if ((state.openChat || state.compose) && !state.fails(SimulatedFailure::noMessageInput)) {
    conversation.children.push_back({.id = "field",
                                     .role = "AXTextField",
                                     .description = "Message",
                                     .value = state.fieldText,
                                     .actions = {"AXConfirm"}});
  }
  SimulatedElement window{
      .id = "window",
      .role = "AXWindow",
      .description = "Messages",
      .window = true,
      .children = {{.id = "split",
                    .role = "AXSplitGroup",
                    .children = {std::move(sidebar), std::move(conversation)}}}};
  SimulatedElement app{.id = "app", .role = "AXApplication", .description = "Messages"};
  app.children.push_back(std::move(window));
  if (state.menuOpen) {
    SimulatedElement menu{.id = "menu", .role = "AXMenu", .actions = {"AXCancel"}};
    // Here the menu becomes a child of the window and is not flagged as a window itself, so only a
    // walk down the tree finds it.
    if (state.fails(SimulatedFailure::menuInTreeOnly)) {
      app.children.front().children.push_back(std::move(menu));
    } else {
      menu.window = true;
      app.children.push_back(std::move(menu));
    }
  }
  return app;
}

}  // namespace lumra::testing
