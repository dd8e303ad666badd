#pragma once

#include "core/db/connection.h"
#include "testing/simulated_messages/element_tree.h"
#include "testing/simulated_messages/simulated_messages_state.h"

namespace lumra::testing {

// The Messages window as its Accessibility tree shows `state` at `nowMs`: a conversation list
// described "Conversations" (holding a selected row and a search field that look like what the
// plug-in searches for), the open conversation's latest messages as groups with their tapback
// actions, the message input, and an open pop-up menu.
SimulatedElement buildMessagesTree(const SimulatedMessagesState& state, core::db::Connection& db,
                                   const QStringList& messageActions, qint64 nowMs);

// The element id of a message, and the message guid of such an id.
QString messageElementId(const QString& guid);
std::optional<QString> messageGuidOf(const QString& elementId);

}  // namespace lumra::testing
