/*
 * Describes the tabs of the chat list as a variant with one small struct per kind of tab, so that
 * tabs can be compared and used as keys in hashed containers. Tabs of different kinds are never
 * equal; those of one kind are equal unless their messenger or split inbox id differs.
 */
#pragma once

#include <QString>
#include <cstddef>
#include <variant>

#include "core/chat_model/enums.h"
#include "features/split_inboxes/split_inbox_model.h"

namespace lumra::inbox {

struct ChatsTabFilterImportant {
  bool operator==(const ChatsTabFilterImportant&) const = default;
};
struct ChatsTabFilterPersonal {
  bool operator==(const ChatsTabFilterPersonal&) const = default;
};
struct ChatsTabFilterGroups {
  bool operator==(const ChatsTabFilterGroups&) const = default;
};
struct ChatsTabFilterMessenger {
  core::MessengerId messengerId;
  bool operator==(const ChatsTabFilterMessenger&) const = default;
};
// Equal when the split inboxes' ids are.
struct ChatsTabFilterSplitInbox {
  // Equal tabs may carry different models here, for instance after an inbox's other fields
  // changed, so equality does not show that the contents are current.
  features::SplitInboxModel splitInbox;
  bool operator==(const ChatsTabFilterSplitInbox& other) const {
    return splitInbox.id == other.splitInbox.id;
  }
};

// One tab of the home screen's chat list.
using ChatsTabFilter =
    std::variant<ChatsTabFilterImportant, ChatsTabFilterPersonal, ChatsTabFilterGroups,
                 ChatsTabFilterMessenger, ChatsTabFilterSplitInbox>;

// The tab's name in analytics.
QString filterTypeName(const ChatsTabFilter& filter);

struct ChatsTabFilterHash {
  std::size_t operator()(const ChatsTabFilter& filter) const noexcept;
};

}  // namespace lumra::inbox
