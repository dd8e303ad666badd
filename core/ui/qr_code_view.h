#pragma once

#include <QImage>
#include <QWidget>

namespace lumra::core::ui {

// A QR code of a text, `side` square on white with a white margin around it.
class QrCodeView final : public QWidget {
  Q_OBJECT

 public:
  QrCodeView(const QString& text, int side, int margin, QWidget* parent = nullptr);

  const QString& text() const { return _text; }
  // One pixel per module, black on white; null when the text cannot be encoded.
  const QImage& modules() const { return _modules; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  int _side;
  int _margin;
  QImage _modules;
};

}  // namespace lumra::core::ui
