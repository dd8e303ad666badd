#include "conversation/attachments/picture_view.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent>

#include "core/fire_and_forget.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr int kProgressSize = 24;

QImage decodeWith(QImageReader& reader, QSize box) {
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  if (full.isValid() && !full.isEmpty())
    reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
  return reader.read();
}

QCoro::Task<> decodeInto(QPointer<PictureView> view, PictureSource source, QSize box,
                         std::function<void(PictureView&, QImage)> deliver) {
  auto decoding = QtConcurrent::run(&decodePicture, std::move(source), box);
  QImage picture = co_await decoding;
  if (view) deliver(*view, std::move(picture));
}

}  // namespace

QImage decodePicture(const PictureSource& source, QSize box) {
  if (const auto* path = std::get_if<QString>(&source)) {
    QImageReader reader(*path);
    return decodeWith(reader, box);
  }
  QBuffer buffer;
  buffer.setData(std::get<QByteArray>(source));
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return decodeWith(reader, box);
}

PictureView::PictureView(PictureSource source, QSize box, qreal radius, QWidget* parent)
    : QWidget(parent),
      _box(box),
      _radius(radius),
      _progress(new core::ui::ProgressIndicator(std::min(kProgressSize, box.height() / 2), this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _progress->resize(_progress->sizeHint());
  const qreal scale = devicePixelRatioF();
  const QSize pixels(box.width() == QWIDGETSIZE_MAX ? box.width() : qRound(box.width() * scale),
                     qRound(box.height() * scale));
  core::fireAndForget(
      decodeInto(this, std::move(source), pixels,
                 [](PictureView& view, QImage picture) { view.setPicture(std::move(picture)); }),
      "PictureView.decode");
}

void PictureView::setProgressAlways(bool always) {
  _progressAlways = always;
  _progress->setVisible(_state == State::loading || (_state == State::shown && always));
}

void PictureView::setPicture(QImage picture) {
  _state = picture.isNull() ? State::failed : State::shown;
  _picture = std::move(picture);
  _picture.setDevicePixelRatio(devicePixelRatioF());
  setProgressAlways(_progressAlways);
  updateGeometry();
  update();
  Q_EMIT settled();
}

QSize PictureView::sizeHint() const {
  switch (_state) {
    case State::loading:
      return _box.width() == QWIDGETSIZE_MAX ? QSize(_box.height() * 3 / 4, _box.height()) : _box;
    case State::shown:
      return _picture.deviceIndependentSize().toSize();
    case State::failed:
      return QFontMetrics(font()).size(0, kErrorText);
  }
  return {};
}

void PictureView::resizeEvent(QResizeEvent*) {
  _progress->move((width() - _progress->width()) / 2, (height() - _progress->height()) / 2);
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (_state == State::failed) {
    painter.setPen(core::ui::appTheme().colors.mutedForeground);
    painter.drawText(rect(), Qt::AlignCenter, kErrorText);
    return;
  }
  if (_state != State::shown) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), _radius, _radius);
  painter.setClipPath(clip);
  painter.drawImage(QRectF(rect()), _picture);
}

}  // namespace lumra::conversation
