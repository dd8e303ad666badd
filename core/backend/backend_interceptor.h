#pragma once

#include <QCoroTask>
#include <cstddef>

#include "core/backend/backend_request.h"

namespace lumra::core {

class BackendClient;

// The rest of a request's way after one interceptor.
class BackendChain {
 public:
  BackendChain(BackendClient& client, std::size_t next) : _client(&client), _next(next) {}

  // Hands the request to the next interceptor, or sends it when none is left.
  QCoro::Task<BackendResponse> proceed(BackendRequest request) const;
  // Sends the request at once, past the remaining interceptors, with the client's time-outs.
  QCoro::Task<BackendResponse> transport(BackendRequest request) const;

 private:
  BackendClient* _client;
  std::size_t _next;
};

// One link of the client's chain; the first added sees the request first and the answer last.
class BackendInterceptor {
 public:
  virtual ~BackendInterceptor() = default;
  virtual QCoro::Task<BackendResponse> intercept(BackendRequest request, BackendChain chain) = 0;
};

}  // namespace lumra::core
