/*
 * Runs one voice message through loading, playing, pausing, completion and failure, and reports
 * each step by the changed signal and the caller's callbacks. play() either resumes or starts a
 * load; when the media is ready, onMediaStatus starts the sound. The status decides which player
 * events count, so it has to be set before the call that may trigger them. A second, short-lived
 * player finds the total length before anything is played.
 */
#include "conversation/attachments/voice_controller.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QRandomGenerator>
#include <QUrl>

namespace lumra::conversation {

namespace {

constexpr qreal kLowestSample = 0.26;
constexpr qreal kHighestSample = 6.0;

void call(const std::function<void()>& callback) {
  if (callback) callback();
}

}  // namespace

VoiceController::VoiceController(QString path, Callbacks callbacks, qreal windowWidth,
                                 std::optional<quint32> seed, QObject* parent)
    : QObject(parent),
      _path(std::move(path)),
      _callbacks(std::move(callbacks)),
      _player(new QMediaPlayer(this)) {
  QRandomGenerator random = seed ? QRandomGenerator(*seed) : QRandomGenerator::securelySeeded();
  // Each bar is a random 0.26 to 6 percent of the window's width: for a width of 1000, from 2.6 to
  // just under 60. The same seed and width give the same bars.
  for (qreal& sample : _samples)
    sample = (kLowestSample + random.generateDouble() * (kHighestSample - kLowestSample)) *
             windowWidth / 100;
  _player->setAudioOutput(new QAudioOutput(_player));
  connect(_player, &QMediaPlayer::mediaStatusChanged, this, &VoiceController::onMediaStatus);
  connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
    if (error != QMediaPlayer::NoError) fail();
  });
  connect(_player, &QMediaPlayer::bufferProgressChanged, this, [this](float progress) {
    _progress = progress;
    Q_EMIT changed();
  });
  connect(_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
    _position = std::chrono::milliseconds(position);
    Q_EMIT changed();
  });
  connect(_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
    // A length of zero or less means unknown, as when the source is cleared, and must not wipe out
    // a known total.
    if (duration <= 0) return;
    _duration = std::chrono::milliseconds(duration);
    Q_EMIT changed();
  });
  readDuration();
}

// At rest the total reads the file's duration, taken by a player of its own so that playing
// never meets that load.
void VoiceController::readDuration() {
  auto* probe = new QMediaPlayer(this);
  // Without an output the media backend never loads far enough to know the duration.
  probe->setAudioOutput(new QAudioOutput(probe));
  connect(probe, &QMediaPlayer::durationChanged, this, [this, probe](qint64 duration) {
    if (duration <= 0) return;
    // The probe is the sender of this signal, so it is deleted later rather than on the spot.
    probe->deleteLater();
    // The main player may have reported the length first; its value then stays.
    if (_duration != kUnknownDuration) return;
    _duration = std::chrono::milliseconds(duration);
    Q_EMIT changed();
  });
  // A failing probe just goes away without touching the status, so a bad file shows as an error
  // only once it is played.
  connect(probe, &QMediaPlayer::errorOccurred, probe, &QObject::deleteLater);
  probe->setSource(QUrl::fromLocalFile(_path));
}

// The player goes with the controller: a message playing stops when its view goes.
VoiceController::~VoiceController() {
  // Disconnected first, so that nothing the player emits while stopping reaches an object being
  // destroyed.
  _player->disconnect(this);
  _player->stop();
}

void VoiceController::setStatus(VoicePlayStatus status) {
  if (status == _status) return;
  _status = status;
  Q_EMIT changed();
}

void VoiceController::play() {
  switch (_status) {
    case VoicePlayStatus::downloading:
    case VoicePlayStatus::playing:
      return;
    case VoicePlayStatus::paused:
    case VoicePlayStatus::completed:
      _player->play();
      setStatus(VoicePlayStatus::playing);
      call(_callbacks.onPlayingStart);
      return;
    case VoicePlayStatus::initial:
    case VoicePlayStatus::downloadError:
      // Reset before the status changes, because listeners read the progress while changed is
      // being emitted.
      _progress = 0;
      setStatus(VoicePlayStatus::downloading);
      // A source set again reloads the file: a retry after an error reads it anew.
      _player->setSource(QUrl());
      _player->setSource(QUrl::fromLocalFile(_path));
      // Covers a load that finished within setSource. If the signal has already been handled, the
      // status is no longer downloading and playback does not start twice.
      onMediaStatus();
      return;
  }
}

void VoiceController::onMediaStatus() {
  const auto media = _player->mediaStatus();
  if (media == QMediaPlayer::InvalidMedia) {
    fail();
  } else if (_status == VoicePlayStatus::downloading &&
             (media == QMediaPlayer::LoadedMedia || media == QMediaPlayer::BufferedMedia)) {
    _progress = 1;
    _player->play();
    setStatus(VoicePlayStatus::playing);
    call(_callbacks.onPlayingStart);
  } else if (media == QMediaPlayer::EndOfMedia && _status == VoicePlayStatus::playing) {
    // The position goes back to zero before the status is set, so listeners told of the completion
    // already see the start.
    _position = std::chrono::milliseconds(0);
    setStatus(VoicePlayStatus::completed);
    call(_callbacks.onComplete);
  }
}

// One bad file can arrive both as invalid media and as a player error; the first moves the status
// to downloadError, so the second returns early and onError runs once.
void VoiceController::fail() {
  // Errors count only while the file is in use; a cancelled load leaves it alone.
  if (_status == VoicePlayStatus::initial || _status == VoicePlayStatus::downloadError) return;
  _player->stop();
  setStatus(VoicePlayStatus::downloadError);
  call(_callbacks.onError);
}

void VoiceController::pausePlaying() {
  if (_status != VoicePlayStatus::playing) return;
  _player->pause();
  setStatus(VoicePlayStatus::paused);
  call(_callbacks.onPause);
}

void VoiceController::cancelDownload() {
  if (_status != VoicePlayStatus::downloading) return;
  // Clearing the source drops the load, and the return to initial makes the next play() begin a
  // fresh one. No callback runs for a cancel.
  _player->setSource(QUrl());
  setStatus(VoicePlayStatus::initial);
}

}  // namespace lumra::conversation
