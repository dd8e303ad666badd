#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QMediaPlayer;

namespace lumra::conversation {

enum class VoicePlayStatus { initial, downloading, downloadError, playing, paused, completed };

// Plays one local voice or audio file for its message view and tells the view of every change
// through `changed`. Its waveform is drawn at random when it is made, never read from the
// audio. GUI thread only; the playback runs in the media backend's own threads.
class VoiceController final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSampleCount = 24;
  // What the total reads until the file's own duration is known.
  static constexpr std::chrono::milliseconds kUnknownDuration{300'000};

  struct Callbacks {
    std::function<void()> onComplete;
    std::function<void()> onPause;
    std::function<void()> onPlayingStart;
    std::function<void()> onError;
  };

  // Samples lie between 0.26 and 6 hundredths of `windowWidth`; `seed` fixes them for tests.
  VoiceController(QString path, Callbacks callbacks, qreal windowWidth,
                  std::optional<quint32> seed = std::nullopt, QObject* parent = nullptr);
  ~VoiceController() override;

  VoicePlayStatus status() const { return _status; }
  // Loading progress, 0 to 1.
  qreal progress() const { return _progress; }
  std::chrono::milliseconds position() const { return _position; }
  std::chrono::milliseconds duration() const { return _duration; }
  const std::array<qreal, kSampleCount>& samples() const { return _samples; }

  // Loads the file when needed, then plays it; a failure ends in downloadError.
  void play();
  void pausePlaying();
  // Stops a load in progress and returns to rest.
  void cancelDownload();

 Q_SIGNALS:
  void changed();

 private:
  void readDuration();
  void setStatus(VoicePlayStatus status);
  void onMediaStatus();
  void fail();

  QString _path;
  Callbacks _callbacks;
  QMediaPlayer* _player;
  VoicePlayStatus _status = VoicePlayStatus::initial;
  qreal _progress = 0;
  std::chrono::milliseconds _position{0};
  std::chrono::milliseconds _duration = kUnknownDuration;
  std::array<qreal, kSampleCount> _samples{};
};

}  // namespace lumra::conversation
