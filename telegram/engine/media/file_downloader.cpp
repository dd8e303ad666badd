#include "telegram/engine/media/file_downloader.h"

#include <nlohmann/json.hpp>

#include "telegram/engine/providers/files_provider.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

QCoro::Task<QString> TdlibFileDownloader::download(std::int64_t fileId, int priority) {
  auto downloading = _files.download(fileId, priority);
  const nlohmann::json file = co_await std::move(downloading);
  // A download TDLib cut short (cancelled, or the file went) still answers with the file.
  const nlohmann::json& local = td::objectAt(file, {"local"});
  const QString path = td::textAt(local, {"path"});
  if (!local.is_object() || !local.value("is_downloading_completed", false) || path.isEmpty()) {
    throw TdlibCoreException("File " + std::to_string(fileId) + " was not downloaded",
                             "FilesProvider");
  }
  co_return path;
}

}  // namespace lumra::telegram
