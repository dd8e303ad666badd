#pragma once

#include <QStringList>
#include <QWidget>

namespace lumra::core {

// "Press" + the keys as key captions + a label, in one row.
class PromptWidget final : public QWidget {
 public:
  PromptWidget(const QStringList& keys, const QString& label, QWidget* parent = nullptr);
};

// The shortcuts of the chats page, described.
class ShortcutsCheatsheetView final : public QWidget {
 public:
  explicit ShortcutsCheatsheetView(QWidget* parent = nullptr);
};

}  // namespace lumra::core
