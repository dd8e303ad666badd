#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace lumra::core::ui {

// The home screen's one-line search box: a borderless field with a view over it while the text
// is empty (the placeholder) and an optional view at its right.
class SearchTextField final : public QWidget {
  Q_OBJECT
 public:
  // `placeholder` and `trailing` become children of the field; either may be null. With
  // `placeholderOnlyWhileIdle`, the placeholder also gives way while the field has the focus.
  SearchTextField(QWidget* placeholder, QWidget* trailing, bool placeholderOnlyWhileIdle,
                  QWidget* parent = nullptr);

  QLineEdit& lineEdit() { return *_edit; }
  QWidget* placeholder() const { return _placeholder; }
  bool placeholderVisible() const;

  QSize sizeHint() const override;

 Q_SIGNALS:
  void focusChanged(bool hasFocus);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void updatePlaceholder();

  QLineEdit* _edit;
  QPointer<QWidget> _placeholder;
  QPointer<QWidget> _trailing;
  bool _placeholderOnlyWhileIdle;
};

}  // namespace lumra::core::ui
