#pragma once

#include <QLibrary>
#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace lumra::telegram {

// TDLib's JSON interface, opened from one file by its absolute path. The four functions may be
// called from any worker; only the receive pipeline's reader calls `receive`. Requests are
// copied into a buffer this side owns for the length of the call, and TDLib's answers are
// copied before anything else can call TDLib.
class TdJsonLibrary {
 public:
  // Throws TdlibCoreException when the path is not absolute, the file does not load or a
  // function is missing. There is deliberately no fallback to the library search path.
  static std::shared_ptr<TdJsonLibrary> open(const QString& path);

  int createClientId() const;
  void send(int clientId, const std::string& request) const;
  // Empty when nothing arrived within `timeoutSeconds`.
  std::optional<std::string> receive(double timeoutSeconds) const;
  std::optional<std::string> execute(const std::string& request) const;

  const QString& path() const { return _path; }

 private:
  using CreateClientId = int (*)();
  using Send = void (*)(int, const char*);
  using Receive = const char* (*)(double);
  using Execute = const char* (*)(const char*);

  TdJsonLibrary() = default;

  QString _path;
  std::unique_ptr<QLibrary> _library;
  CreateClientId _createClientId = nullptr;
  Send _send = nullptr;
  Receive _receive = nullptr;
  Execute _execute = nullptr;
};

}  // namespace lumra::telegram
