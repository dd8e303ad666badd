/*
 * Gives a chat tab its analytics name and its hash. Both depend on which alternative the variant
 * holds; the hash also takes in the messenger or the split inbox id.
 */
#include "inbox/chats/chats_tab_filter.h"

#include <QHashFunctions>

#include "core/chat_model/mapped_enum.h"

namespace lumra::inbox {

namespace {
// Joins the lambdas into one visitor; an alternative without a lambda fails to compile.
template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
}  // namespace

QString filterTypeName(const ChatsTabFilter& filter) {
  return std::visit(
      Overloaded{
          [](const ChatsTabFilterImportant&) { return QStringLiteral("Important"); },
          [](const ChatsTabFilterPersonal&) { return QStringLiteral("Personal"); },
          [](const ChatsTabFilterGroups&) { return QStringLiteral("Groups"); },
          [](const ChatsTabFilterMessenger& m) { return core::storedForm(m.messengerId); },
          [](const ChatsTabFilterSplitInbox&) { return QStringLiteral("Split Inbox"); },
      },
      filter);
}

// Must agree with operator==: a split inbox counts by id alone, so equal tabs hash alike. Mixing
// in the kind keeps a messenger and an inbox with the same number apart.
std::size_t ChatsTabFilterHash::operator()(const ChatsTabFilter& filter) const noexcept {
  const std::size_t kind = filter.index();
  if (const auto* messenger = std::get_if<ChatsTabFilterMessenger>(&filter))
    return qHashMulti(0, kind, static_cast<int>(messenger->messengerId));
  if (const auto* inbox = std::get_if<ChatsTabFilterSplitInbox>(&filter))
    return qHashMulti(0, kind, inbox->splitInbox.id);
  return qHash(kind);
}

}  // namespace lumra::inbox
