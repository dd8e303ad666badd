#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

#include "telegram/engine/client/tdlib_toolbox.h"
#include "telegram/engine/l.h"

namespace lumra::telegram {

// Runs `step` on each member in order, each awaited before the next. A failing member is
// logged as `prefix` + its name + `suffix` and the next one follows.
template <typename Member>
QCoro::Task<> eachMemberInTurn(std::vector<Member*> members,
                               std::function<QCoro::Task<>(Member&)> step, QString prefix,
                               QString suffix = {}) {
  for (Member* member : members) {
    try {
      co_await step(*member);
    } catch (...) {
      L::e(prefix + member->name() + suffix, std::current_exception());
    }
  }
}

// The three steps of a bundle of an account's members, logged under the bundle's `name`.
template <typename Member>
struct CombineSteps {
  static QCoro::Task<> attach(QString name, std::vector<Member*> members, TdlibToolbox toolbox) {
    return eachMemberInTurn<Member>(
        std::move(members), [toolbox](Member& member) { return member.attach(toolbox); },
        name + " Failed to attach ");
  }
  static QCoro::Task<> detach(QString name, std::vector<Member*> members) {
    return eachMemberInTurn<Member>(
        std::move(members), [](Member& member) { return member.detach(); },
        name + " Failed to detach ");
  }
  static QCoro::Task<> onAuthorized(QString name, std::vector<Member*> members) {
    return eachMemberInTurn<Member>(
        std::move(members), [](Member& member) { return member.onAuthorized(); },
        name + " Exception on ", ".onAuthorized()");
  }
};

}  // namespace lumra::telegram
