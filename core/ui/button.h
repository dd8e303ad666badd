#pragma once

#include <QAbstractButton>

namespace lumra::core::ui {

enum class ButtonVariant { primary, secondary, ghost, link, destructive };
enum class ButtonSize { normal, compact, icon };

// The kit's push button: painted from the theme, with hover, focus and press feedback.
class Button : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Button(const QString& text = {}, ButtonVariant variant = ButtonVariant::primary,
                  QWidget* parent = nullptr);

  ButtonVariant variant() const { return _variant; }
  void setVariant(ButtonVariant variant);
  ButtonSize buttonSize() const { return _size; }
  void setButtonSize(ButtonSize size);
  // Replaces the primary variant's theme colour; an invalid colour restores it.
  void setFillColor(const QColor& color);
  // Replaces the variant's text colour; an invalid colour restores it.
  void setTextColor(const QColor& color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int controlHeight() const;
  QColor fillColor() const;
  QColor textColor() const;

  ButtonVariant _variant;
  ButtonSize _size = ButtonSize::normal;
  QColor _fillColor;
  QColor _textColor;
  bool _hovered = false;
  // The ring shows only for focus that came from the keyboard.
  bool _keyboardFocus = false;
};

// A square button of `extent` showing the named Bootstrap glyph at half its size; it never takes
// the keyboard focus, so pressing it leaves the keys where they were.
Button* glyphButton(const QString& glyph, ButtonVariant variant, int extent,
                    QWidget* parent = nullptr);
// The square extent of an icon button at full size.
int iconButtonExtent();

}  // namespace lumra::core::ui
