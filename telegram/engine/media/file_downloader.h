#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>

namespace lumra::telegram {

class FilesProvider;

// Fetches a TDLib file by id and yields its local path once TDLib has it whole; fails with
// TdlibCoreException when TDLib refuses. TDLib fetches higher priorities (1 to 32) first.
class FileDownloader {
 public:
  virtual ~FileDownloader() = default;
  virtual QCoro::Task<QString> download(std::int64_t fileId, int priority) = 0;
};

// Downloads through an account's files provider, which must outlive it.
class TdlibFileDownloader final : public FileDownloader {
 public:
  explicit TdlibFileDownloader(FilesProvider& files) : _files(files) {}
  QCoro::Task<QString> download(std::int64_t fileId, int priority) override;

 private:
  FilesProvider& _files;
};

}  // namespace lumra::telegram
