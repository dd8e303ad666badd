#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

namespace rlottie {
class Animation;
}

namespace lumra::telegram {

// A TGS sticker is gzip-compressed Lottie JSON from another person: never inflated past this.
inline constexpr qsizetype kMaxTgsJsonBytes = 8 * 1024 * 1024;

// The inflated bytes of gzip `compressed`; nothing when they are not gzip, are cut short or
// would exceed `limit`.
std::optional<QByteArray> gunzipBounded(const QByteArray& compressed,
                                        qsizetype limit = kMaxTgsJsonBytes);

// A Lottie animation played in a loop, each frame rendered to cover the view. GUI thread only.
class LottieView final : public QWidget {
  Q_OBJECT
 public:
  // Reads and inflates the TGS file at `path`; an empty text, or why it cannot be played.
  static QString load(const QString& path, std::unique_ptr<rlottie::Animation>& animation);

  LottieView(std::unique_ptr<rlottie::Animation> animation, QWidget* parent = nullptr);
  ~LottieView() override;

  std::size_t frame() const { return _frame; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();

  std::unique_ptr<rlottie::Animation> _animation;
  QTimer _ticks;
  std::size_t _frame = 0;
  QImage _image;
};

}  // namespace lumra::telegram
