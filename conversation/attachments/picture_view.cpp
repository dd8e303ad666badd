#include "conversation/attachments/picture_view.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include "core/ui/theme.h"
#include "core/utils/image_reading.h"

namespace lumra::conversation {

namespace {

constexpr int kProgressSize = 24;

QImage decodeWith(QImageReader& reader, QSize box) {
  core::nameImageFormat(reader);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  if (full.isValid() && !full.isEmpty())
    reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
  return reader.read();
}

// Pictures decode on half the cores at most: a screen full of camera photos must leave the GUI
// thread a core of its own. The application owns the pool, so a decode still running when it
// quits is waited for before the image readers it uses are torn down.
QThreadPool& decodingPool() {
  static QThreadPool* pool = [] {
    auto* created = new QThreadPool(QCoreApplication::instance());
    created->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    return created;
  }();
  return *pool;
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
  // Connected before the future is set, so no completion can slip past; the watcher goes with
  // the view, and with it the delivery.
  auto* decoding = new QFutureWatcher<QImage>(this);
  connect(decoding, &QFutureWatcherBase::finished, this, [this, decoding] {
    setPicture(decoding->result());
    decoding->deleteLater();
  });
  decoding->setFuture(
      QtConcurrent::run(&decodingPool(), &decodePicture, std::move(source), pixels));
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
