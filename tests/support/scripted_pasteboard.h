/*
 * Lets a test swap the pasteboard's content while another thread reads it, with one mutex guarding
 * the files, the image and the failure flag.
 */
#pragma once

#include <QByteArray>
#include <QStringList>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/pasteboard.h"

namespace lumra::testing {

// A pasteboard that the test fills and breaks at will, read from the worker's thread.
class ScriptedPasteboard final : public platform::Pasteboard {
 public:
  QStringList files() const override {
    std::lock_guard lock(_mutex);
    if (_failing) throw std::runtime_error("pasteboard unavailable");
    return _files;
  }
  std::optional<QByteArray> image() const override {
    std::lock_guard lock(_mutex);
    return _image;
  }
  // Replaces the three values under one lock, so no read sees half a change. Leaving out `failing`
  // also ends an earlier failure, which affects files() but not image().
  void set(QStringList files, std::optional<QByteArray> image, bool failing = false) {
    std::lock_guard lock(_mutex);
    _files = std::move(files);
    _image = std::move(image);
    _failing = failing;
  }

 private:
  mutable std::mutex _mutex;
  QStringList _files;
  std::optional<QByteArray> _image;
  bool _failing = false;
};

}  // namespace lumra::testing
