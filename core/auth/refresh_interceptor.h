#pragma once

#include <functional>
#include <memory>

#include "core/async_lock.h"
#include "core/auth/token_holder.h"
#include "core/backend/backend_interceptor.h"

namespace lumra::core {

// Puts the bearer header on every request and, when the backend refuses an access token
// (401 or 403), refreshes an expired one — once for all requests refused together — and
// repeats the request a single time.
class RefreshInterceptor : public BackendInterceptor {
 public:
  // Returns the new pair; a failure reaches the request that asked for the refresh.
  using RefreshCallback = std::function<QCoro::Task<TokenPair>(TokenPair current)>;

  RefreshInterceptor(std::shared_ptr<TokenHolder> tokens, RefreshCallback refresh);

  QCoro::Task<BackendResponse> intercept(BackendRequest request, BackendChain chain) override;

  static bool isRefusal(const BackendResponse& response);

 private:
  QCoro::Task<> waitForRunningRefresh();
  static void authorize(BackendRequest& request, const TokenPair& tokens);

  std::shared_ptr<TokenHolder> _tokens;
  RefreshCallback _refresh;
  AsyncLock _refreshLock;
};

}  // namespace lumra::core
