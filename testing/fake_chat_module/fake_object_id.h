#pragma once

#include <QString>

#include "core/ids/unified_object_id.h"

namespace lumra::testing {

// An id of messenger M over a plain text, for dialogs, messages and accounts of fake modules.
template <core::MessengerId M>
class FakeObjectId : public core::ObjectId<FakeObjectId<M>, QString> {
 public:
  static constexpr const char* kIdentifier = M == core::MessengerId::imessage   ? "fakeimessage"
                                             : M == core::MessengerId::whatsapp ? "fakewhatsapp"
                                             : M == core::MessengerId::telegram ? "faketelegram"
                                                                                : "fakeunknown";
  static constexpr core::MessengerId kMessengerId = M;
  static QString nativeToString(const QString& text) { return text; }
  static QString nativeFromString(const QString& text) { return text; }

  using core::ObjectId<FakeObjectId<M>, QString>::ObjectId;
};

// The id `native` of the fake kind of `messengerId`.
core::UnifiedObjectId fakeId(core::MessengerId messengerId, const QString& native);

}  // namespace lumra::testing
