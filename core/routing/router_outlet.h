#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

namespace lumra::core::routing {

// Where a top-level page shows its current child route: one page, and above it at most one
// full-screen dialog. Focusing the outlet focuses the dialog when one is open, else the page.
class RouterOutlet final : public QWidget {
  Q_OBJECT  // so that the router finds it among a page's children

 public:
  explicit RouterOutlet(QWidget* parent = nullptr);

  QWidget* page() const { return _page; }
  QWidget* dialog() const { return _dialog; }
  void setPage(QWidget* page);
  // Replaces the dialog; null closes it. The replaced dialog is hidden at once and deleted
  // after the current event.
  void setDialog(QWidget* dialog);

 private:
  QStackedLayout* _layout;
  QPointer<QWidget> _page;
  QPointer<QWidget> _dialog;
};

}  // namespace lumra::core::routing
