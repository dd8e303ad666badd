/*
 * Reads and writes request headers by name without regard to case, so setting "accept" after
 * "Accept" replaces the value and keeps the first spelling.
 */
#include "core/backend/backend_request.h"

namespace lumra::core {

void BackendRequest::setHeader(const QByteArray& name, const QByteArray& value) {
  for (auto& header : headers) {
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
      header.second = value;
      return;
    }
  }
  headers.append({name, value});
}

QByteArray BackendRequest::header(const QByteArray& name) const {
  for (const auto& header : headers)
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return header.second;
  // An absent header reads the same as an empty one.
  return {};
}

}  // namespace lumra::core
