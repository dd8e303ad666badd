#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <vector>

namespace lumra::conversation {

// One option of a menu's reaction bar, whatever the messenger's reaction value.
struct ReactionOption {
  std::function<QWidget*(QWidget* parent, int size)> icon;
  bool selected = false;
  std::function<void()> select;
};
using ReactionOptionsLoader = std::function<QCoro::Task<std::vector<ReactionOption>>()>;

// What a messenger supplies for the reaction bar of its message menus: the options in bar
// order (loaded when a menu opens), which one the user chose, how to draw one and what
// picking one does.
template <typename T>
struct ReactionMenuDependency {
  std::function<bool(const T&)> isSelected;
  std::function<void(const T&)> onSelected;
  std::function<QCoro::Task<std::vector<T>>()> options;
  std::function<QWidget*(QWidget* parent, const T& option, int size)> iconBuilder;

  // The bar's loader, for the menu, which knows nothing of `T`.
  ReactionOptionsLoader loader() const {
    return [dependency = *this]() { return load(dependency); };
  }

 private:
  static QCoro::Task<std::vector<ReactionOption>> load(ReactionMenuDependency dependency) {
    std::vector<ReactionOption> out;
    if (!dependency.options) co_return out;
    for (const T& option : co_await dependency.options()) {
      out.push_back(ReactionOption{
          .icon = [builder = dependency.iconBuilder, option](QWidget* parent, int size) {
            return builder(parent, option, size);
          },
          .selected = dependency.isSelected && dependency.isSelected(option),
          .select = [onSelected = dependency.onSelected, option] {
            if (onSelected) onSelected(option);
          },
      });
    }
    co_return out;
  }
};

}  // namespace lumra::conversation
