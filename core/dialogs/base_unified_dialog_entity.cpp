/*
 * Compares, hashes and updates one dialog. Equality and hash read the same accessors, so overrides
 * of `date` and `isGroup` count in both. The primary info enters by address, the preview by
 * content. Because the hash follows mutable fields, an entity hashed by value must not change
 * while it is a key.
 */
#include "core/dialogs/base_unified_dialog_entity.h"

#include <QHashFunctions>

namespace lumra::core {
namespace {

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
  // The flag keeps an empty optional apart from one holding 0.
  return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

bool samePreview(const std::shared_ptr<LastMessagePreview>& a,
                 const std::shared_ptr<LastMessagePreview>& b) {
  // Two nulls are equal, a null and a preview are not.
  return a == b || (a && b && *a == *b);
}

}  // namespace

QSet<QString> BaseUnifiedDialogEntity::searchedFields() const {
  QSet<QString> fields;
  if (const auto title = primaryInfo() ? primaryInfo()->title() : std::nullopt)
    fields.insert(*title);
  return fields;
}

void BaseUnifiedDialogEntity::updatePrimaryInfo(std::shared_ptr<DialogPrimaryInfo> info) {
  _fields.primaryInfo = std::move(info);
  // Comes after the store, so a listener that reads `primaryInfo` gets the new one.
  notifyListeners();
}

bool operator==(const BaseUnifiedDialogEntity& a, const BaseUnifiedDialogEntity& b) {
  return a.messengerId() == b.messengerId() && a.id() == b.id() &&
         a.primaryInfo() == b.primaryInfo() &&
         samePreview(a.lastMessagePreview(), b.lastMessagePreview()) &&
         a.unreadCount() == b.unreadCount() && a.dialogType() == b.dialogType() &&
         a.date() == b.date() && a.nativeMutedValue() == b.nativeMutedValue() &&
         a.nativeMutedUntilValue() == b.nativeMutedUntilValue() && a.score() == b.score() &&
         a.searchedFields() == b.searchedFields() && a.isGroup() == b.isGroup();
}

size_t qHash(const BaseUnifiedDialogEntity& dialog, size_t seed) noexcept {
  const auto& preview = dialog.lastMessagePreview();
  // A QSet has no fixed iteration order, so its elements are hashed commutatively below: equal
  // sets must give equal hashes.
  const QSet<QString> searched = dialog.searchedFields();
  seed = qHashMulti(seed, static_cast<int>(dialog.messengerId()), dialog.id(),
                    dialog.primaryInfo().get(), preview ? qHash(*preview, 0) : size_t{0},
                    static_cast<int>(dialog.dialogType()), dialog.isGroup(),
                    qHashRangeCommutative(searched.begin(), searched.end()));
  seed = hashOptional(dialog.unreadCount(), seed);
  seed = hashOptional(dialog.date(), seed);
  seed = hashOptional(dialog.nativeMutedValue(), seed);
  seed = hashOptional(dialog.nativeMutedUntilValue(), seed);
  return hashOptional(dialog.score(), seed);
}

}  // namespace lumra::core
