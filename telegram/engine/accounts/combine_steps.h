#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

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

}  // namespace lumra::telegram
