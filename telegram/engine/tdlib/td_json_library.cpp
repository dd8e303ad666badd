/*
 * Loads TDLib's shared library and calls its four C functions through pointers. `open` has to
 * succeed first: it hands out an object only once the file is loaded and all four pointers are
 * set, so the other methods call them unchecked. Text crosses the border as copies in both
 * directions.
 */
#include "telegram/engine/tdlib/td_json_library.h"

#include <QFileInfo>
#include <vector>

#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
const char* const kLibrarySource = "TdJsonLibrary";

// The caller-owned, NUL-terminated copy that TDLib reads during the call.
std::vector<char> ownedBuffer(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer;
}

// Null means no answer and has to be caught here, as building a std::string from a null pointer is
// undefined.
std::optional<std::string> copied(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

// The cast is unchecked: `resolve` finds a function by name alone, so Fn must match the signature
// TDLib exports.
template <typename Fn>
Fn resolved(QLibrary& library, const char* name) {
  auto fn = reinterpret_cast<Fn>(library.resolve(name));
  if (!fn) {
    throw TdlibCoreException(
        std::string("Missing function ") + name + " in " + library.fileName().toStdString(),
        kLibrarySource);
  }
  return fn;
}
}  // namespace

std::shared_ptr<TdJsonLibrary> TdJsonLibrary::open(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
    throw TdlibCoreException("TDLib library path must be absolute: \"" + path.toStdString() + "\"",
                             kLibrarySource);
  }
  // The constructor is private, which rules out make_shared. If a later step throws, this
  // half-filled object goes away with the pointer and no caller sees it.
  std::shared_ptr<TdJsonLibrary> library(new TdJsonLibrary);
  library->_path = path;
  library->_library = std::make_unique<QLibrary>(path);
  if (!library->_library->load()) {
    throw TdlibCoreException(library->_library->errorString().toStdString(), kLibrarySource);
  }
  auto& qlib = *library->_library;
  library->_createClientId = resolved<CreateClientId>(qlib, "td_create_client_id");
  library->_send = resolved<Send>(qlib, "td_send");
  library->_receive = resolved<Receive>(qlib, "td_receive");
  library->_execute = resolved<Execute>(qlib, "td_execute");
  // TDLib keeps threads of its own running; it is never unloaded.
  return library;
}

int TdJsonLibrary::createClientId() const {
  return _createClientId();
}

// The buffer must live until `_send` returns, hence the named local.
void TdJsonLibrary::send(int clientId, const std::string& request) const {
  auto buffer = ownedBuffer(request);
  _send(clientId, buffer.data());
}

std::optional<std::string> TdJsonLibrary::receive(double timeoutSeconds) const {
  return copied(_receive(timeoutSeconds));
}

std::optional<std::string> TdJsonLibrary::execute(const std::string& request) const {
  auto buffer = ownedBuffer(request);
  return copied(_execute(buffer.data()));
}

}  // namespace lumra::telegram
