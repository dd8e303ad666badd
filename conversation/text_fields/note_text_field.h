#pragma once

#include <QPlainTextEdit>
#include <QWidget>

namespace lumra::conversation {

// The side panel's borderless multi-line note field: a grey bullet, the text (1 to 10 lines, at
// most 1000 characters, smart dashes and quotes) and a trailing view. Its height follows its
// width (height for width), so a layout gives it room for every wrapped line. GUI thread.
class NoteTextField final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 1000;
  static constexpr int kMaxLines = 10;
  static constexpr int kBulletSize = 5;
  static constexpr int kBulletTop = 8;
  static constexpr QRgb kBulletColor = 0xFFDEDEDE;

  // `font` is laid over the field's common style; `trailing` (may be null) becomes a child.
  NoteTextField(const QFont& font, QWidget* trailing, QWidget* parent = nullptr);

  QPlainTextEdit& editor() { return *_editor; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPlainTextEdit* _editor;
};

}  // namespace lumra::conversation
