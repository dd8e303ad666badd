#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>

namespace lumra::telegram {

// Fetches a TDLib file by id and yields its local path once TDLib has it whole; fails with
// TdlibCoreException when TDLib refuses. TDLib fetches higher priorities (1 to 32) first.
// The account's files provider serves it.
class FileDownloader {
 public:
  virtual ~FileDownloader() = default;
  virtual QCoro::Task<QString> download(std::int64_t fileId, int priority) = 0;
};

}  // namespace lumra::telegram
