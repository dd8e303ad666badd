/*
 * Sends each request with the current token and, after a refusal, repeats it with the token then
 * in force. Refused requests take turns at the lock, and new ones wait for a running refresh
 * before they read the tokens.
 */
#include "core/auth/refresh_interceptor.h"

#include <chrono>

#include "core/auth/jwt_expiry.h"

namespace lumra::core {

RefreshInterceptor::RefreshInterceptor(std::shared_ptr<TokenHolder> tokens, RefreshCallback refresh)
    : _tokens(std::move(tokens)), _refresh(std::move(refresh)) {}

bool RefreshInterceptor::isRefusal(const BackendResponse& response) {
  return response.status == 401 || response.status == 403;
}

void RefreshInterceptor::authorize(BackendRequest& request, const TokenPair& tokens) {
  request.setHeader("Authorization", "Bearer " + tokens.accessToken.value_or("null").toUtf8());
}

QCoro::Task<> RefreshInterceptor::waitForRunningRefresh() {
  // The guard ends with this if statement: the lock is only waited for, and requests can still run
  // side by side.
  if (_refreshLock.locked()) auto guard = co_await _refreshLock.acquire();
}

QCoro::Task<BackendResponse> RefreshInterceptor::intercept(BackendRequest request,
                                                           BackendChain chain) {
  co_await waitForRunningRefresh();
  const TokenPair sent = _tokens->tokens();
  authorize(request, sent);
  BackendResponse response = co_await chain.proceed(request);
  if (!isRefusal(response) || !sent.accessToken) co_return response;

  {
    // If A and B were both refused with t1, A refreshes it to t2; B then sees that t2 differs from
    // t1 and skips the refresh.
    auto guard = co_await _refreshLock.acquire();
    TokenPair current = _tokens->tokens();
    // Signed out meanwhile (a failed refresh included): the refusal stands.
    if (!current.accessToken) co_return response;
    // Another refusal may have refreshed the pair while this one waited for the lock.
    if (current.accessToken == sent.accessToken &&
        isJwtExpired(*current.accessToken, std::chrono::system_clock::now())) {
      current = co_await _refresh(current);
      _tokens->set(current);
    }
    authorize(request, current);
  }
  // Outside the block, so the lock is free while the repeat runs.
  co_return co_await chain.transport(std::move(request));
}

}  // namespace lumra::core
