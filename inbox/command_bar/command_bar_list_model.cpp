/*
 * Presents the palette's state to a Qt item view without copying it: rows are read from `_wm` when
 * the view asks. Changes arrive through subscriptions and leave as model signals. New text, a new
 * filtered list, a new step or news from the suggestion load resets the whole model, while a focus
 * move refreshes one role. Whether a command is selected decides which kind of row is served.
 */
#include "inbox/command_bar/command_bar_list_model.h"

#include <QPixmap>

#include "core/ui/theme.h"
#include "inbox/command_bar/command_filter.h"
#include "inbox/command_bar/command_icon_image.h"

namespace lumra::inbox {

namespace {
constexpr QSize kIconSize{14, 14};
}  // namespace

CommandBarListModel::CommandBarListModel(CommandBarViewWm& wm, QObject* parent)
    : QAbstractListModel(parent), _wm(wm) {
  _subscriptions.push_back(_wm.filteredCommands().listen([this](const auto&) { rebuild(); }));
  _subscriptions.push_back(_wm.text().listen([this](const auto&) { rebuild(); }));
  _subscriptions.push_back(_wm.focusedTileIndex().listen([this](int) {
    // A focus move changes no rows, so no reset is needed. An empty model has no first or last
    // index to report.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {FocusedRole});
  }));
  _subscriptions.push_back(_wm.stepChanged().addListener([this] {
    followSuggestions();
    rebuild();
  }));
}

void CommandBarListModel::followSuggestions() {
  _suggestions = _wm.suggestions() ? _wm.suggestions()->addListener([this] { rebuild(); })
                                   : core::Subscription();
}

void CommandBarListModel::rebuild() {
  // Nothing happens between the two calls because the new state is already in `_wm`; the pair
  // makes the view ask again.
  beginResetModel();
  endResetModel();
}

QPixmap CommandBarListModel::iconOf(const BarCommand& command) const {
  // Keyed by address, which stays fixed while the repository owns the command. The null pixmap of
  // a command without an icon is cached too.
  if (const auto cached = _icons.find(&command); cached != _icons.end()) return *cached;
  QPixmap pixmap;
  if (const auto icon = command.icon()) {
    pixmap = commandIconPixmap(*icon, kIconSize, core::ui::appTheme().colors.foreground);
  } else if (const auto asset = command.svgIcon()) {
    pixmap = asset->svg(kIconSize, QColor(Qt::white));
  }
  _icons.insert(&command, pixmap);
  return pixmap;
}

int CommandBarListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : _wm.rowCount();
}

QVariant CommandBarListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == FocusedRole) return index.row() == _wm.focusedTileIndex().value();
  if (!_wm.selectedCommand()) {
    const auto* command = _wm.filteredCommands().value()[index.row()];
    switch (role) {
      case Qt::DisplayRole:
        return commandRowText(*command, _wm.text().value());
      case IconRole:
        return QVariant::fromValue(iconOf(*command));
      case ShortcutsRole: {
        QVariantList shortcuts;
        for (const auto& shortcut : command->shortcuts()) {
          QStringList keys;
          for (const auto key : shortcut.displayKeys()) keys << keyLabel(key);
          if (!keys.isEmpty()) shortcuts << keys;
        }
        return shortcuts;
      }
      default:
        return {};
    }
  }
  // Without loaded data rowCount() is 0, so the check at the top has returned before these
  // dereferences.
  const auto& suggestion = (*_wm.suggestions()->data())[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return suggestion->title();
    case SubtitleRole:
      if (const auto subtitle = suggestion->subtitle()) return *subtitle;
      return {};
    default:
      return {};
  }
}

}  // namespace lumra::inbox
