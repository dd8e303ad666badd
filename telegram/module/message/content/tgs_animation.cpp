/*
 * Turns a TGS file into a looping widget in two stages. First load reads the file, inflates it
 * under a size bound and parses it, reporting failure as text; then the view takes over the parsed
 * animation and a timer drives it. Each tick advances the frame and renders it into one image,
 * which paintEvent only centres and draws.
 */
#include "telegram/module/message/content/tgs_animation.h"

#include <zlib.h>

#include <QFile>
#include <QPainter>
#include <rlottie.h>

namespace lumra::telegram {

namespace {
// In zlib, 15 is the largest window and the added 16 makes inflate accept a gzip header only.
constexpr int kGzipWindowBits = 15 + 16;
constexpr qsizetype kChunk = 64 * 1024;
}  // namespace

std::optional<QByteArray> gunzipBounded(const QByteArray& compressed, qsizetype limit) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = uInt(compressed.size());
  QByteArray out;
  int status = Z_OK;
  while (status == Z_OK) {
    // Room goes one byte past the limit, so that too much output shows. With a limit of 100,
    // output of exactly 100 bytes can still end properly, while a longer one reaches 101 and is
    // refused below.
    const qsizetype room = std::min(kChunk, limit + 1 - out.size());
    if (room <= 0) break;
    const qsizetype before = out.size();
    out.resize(before + room);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    stream.avail_out = uInt(room);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(before + room - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  // Z_STREAM_END comes only after the whole stream and its trailer, so cut input gives nothing
  // rather than a part.
  if (status != Z_STREAM_END || out.size() > limit) return std::nullopt;
  return out;
}

QString LottieView::load(const QString& path, std::unique_ptr<rlottie::Animation>& animation) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "cannot read " + path;
  // The compressed file cannot be larger than what it inflates to, give or take its header.
  const QByteArray compressed = file.read(kMaxTgsJsonBytes);
  const auto json = gunzipBounded(compressed);
  if (!json) return QStringLiteral("not a gzip of at most %1 bytes").arg(kMaxTgsJsonBytes);
  // The false keeps rlottie from caching the model under the path.
  animation = rlottie::Animation::loadFromData(json->toStdString(), path.toStdString(), "", false);
  if (!animation) return QStringLiteral("not a Lottie animation");
  return {};
}

LottieView::LottieView(std::unique_ptr<rlottie::Animation> animation, QWidget* parent)
    : QWidget(parent), _animation(std::move(animation)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const double rate = _animation->frameRate();
  // Whole milliseconds: 60 frames a second gives 16, and a rate of zero falls back to 33.
  _ticks.setInterval(rate > 0 ? int(1000 / rate) : 33);
  connect(&_ticks, &QTimer::timeout, this, [this] {
    // At least 1, as the modulo below would otherwise divide by zero.
    const std::size_t total = std::max<std::size_t>(1, _animation->totalFrame());
    _frame = (_frame + 1) % total;
    render();
  });
  _ticks.start();
}

// Defined here because unique_ptr needs the complete rlottie::Animation, which the header only
// declares.
LottieView::~LottieView() = default;

void LottieView::render() {
  if (width() <= 0 || height() <= 0) return;
  // Covers the view: the animation's box scaled up until both sides are filled.
  std::size_t w = 0, h = 0;
  _animation->size(w, h);
  // A 512 by 512 animation in a 100 by 150 view becomes 150 by 150. The minimum of 1 avoids
  // scaling from an empty size.
  const QSize side = QSizeF(qMax<std::size_t>(w, 1), qMax<std::size_t>(h, 1))
                         .scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding)
                         .toSize();
  if (_image.size() != side) _image = QImage(side, QImage::Format_ARGB32_Premultiplied);
  _image.fill(Qt::transparent);
  rlottie::Surface surface(reinterpret_cast<uint32_t*>(_image.bits()), size_t(side.width()),
                           size_t(side.height()), size_t(_image.bytesPerLine()));
  _animation->renderSync(_frame, surface);
  update();
}

void LottieView::paintEvent(QPaintEvent*) {
  // A paint can come before the first tick, so the first frame is rendered on demand.
  if (_image.isNull()) render();
  if (_image.isNull()) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  // The overhang is split evenly: an image 150 wide in a view 100 wide starts at -25.
  painter.drawImage(QPointF((width() - _image.width()) / 2.0, (height() - _image.height()) / 2.0),
                    _image);
}

}  // namespace lumra::telegram
