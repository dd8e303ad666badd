#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>

#include "inbox/command_bar/command_bar_view_wm.h"

namespace lumra::inbox {

// The palette's rows: the filtered commands in command mode, the loaded suggestions in parameter
// mode. Rebuilt whenever the palette's state changes.
class CommandBarListModel final : public QAbstractListModel {
 public:
  enum Role {
    SubtitleRole = Qt::UserRole + 1,
    IconRole,      // QPixmap, or nothing
    ShortcutsRole, // QVariantList of QStringList: the key labels of each shortcut
    FocusedRole,
  };

  explicit CommandBarListModel(CommandBarViewWm& wm, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void followSuggestions();
  QPixmap iconOf(const BarCommand& command) const;
  void rebuild();

  CommandBarViewWm& _wm;
  std::vector<core::Subscription> _subscriptions;
  core::Subscription _suggestions;
  mutable QHash<const BarCommand*, QPixmap> _icons;
};

}  // namespace lumra::inbox
