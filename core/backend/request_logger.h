#pragma once

#include <QString>
#include <functional>

#include "core/backend/backend_interceptor.h"

namespace lumra::core {

// Prints each request line, each answer body and each failure as one compact line of at
// most 90 characters. Headers and request bodies are never printed, and token values in an
// answer are masked.
class RequestLogger : public BackendInterceptor {
 public:
  static constexpr qsizetype kMaxWidth = 90;
  using Sink = std::function<void(const QString& line)>;

  // Without a sink the lines go to the backend's logging category.
  explicit RequestLogger(Sink sink = {});

  QCoro::Task<BackendResponse> intercept(BackendRequest request, BackendChain chain) override;

  // One line: whitespace runs collapsed, cut to kMaxWidth with an ellipsis.
  static QString compact(const QString& text);
  // The body with the values of token fields replaced, at any depth; non-JSON stays as is.
  static QByteArray maskTokens(const QByteArray& body);

 private:
  void print(const QString& text) const;

  Sink _sink;
};

}  // namespace lumra::core
