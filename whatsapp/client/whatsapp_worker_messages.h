#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <variant>

#include "core/completer.h"
#include "core/logging/stack_trace.h"
#include "core/ports/port.h"
#include "whatsapp/client/whatsapp_event.h"
#include "whatsapp/models/message_media.h"

namespace lumra::whatsapp {

// Requests, UI thread to worker.
struct IsolatedClientDestroyRequest {
  core::Completer<> closed;  // once no browser of ours runs any more
};
struct IsolatedClientLogoutRequest {
  core::Completer<> signedOut;  // once the page's sign-out has ended, however it went
};
struct IsolatedClientCheckConnectionRequest {};
struct IsolatedClientEvaluateRequest {
  QString id;
  QString script;
  nlohmann::json args;
};
// The caller of the evaluation `id` gave up: unless its script went to the page already, it
// never will.
struct IsolatedClientCancelEvaluateRequest {
  QString id;
};
struct IsolatedClientDownloadMessageMediaRequest {
  QString messageId;  // serialized
  QString directory;
};

using IsolatedClientRequest =
    std::variant<IsolatedClientDestroyRequest, IsolatedClientLogoutRequest,
                 IsolatedClientCheckConnectionRequest, IsolatedClientEvaluateRequest,
                 IsolatedClientCancelEvaluateRequest, IsolatedClientDownloadMessageMediaRequest>;

// Replies, worker to UI thread.
struct IsolatedClientWaResponse {
  WhatsappEvent event;
};
struct IsolatedClientSendPortResponse {
  core::SendPort<IsolatedClientRequest> sendPort;
};
// The worker's start-up failed; the trace is the worker's own, taken where it caught the failure.
struct IsolatedClientError {
  QString error;
  core::StackTrace stackTrace;
};
struct IsolatedClientSuccessEvaluateResponse {
  QString id;
  nlohmann::json result;
};
// What is known of an evaluation that gave no result.
enum class EvaluationFailure {
  threw,    // the script ran and threw
  notRun,   // the script never reached the page, and never will
  unknown,  // the script went to the page, whose answer was lost: it may run still
};
struct IsolatedClientErrorEvaluateResponse {
  QString id;
  QString error;
  EvaluationFailure failure = EvaluationFailure::threw;
};
// The answer to a cancel: whether the evaluation was dropped before its script reached the page.
struct IsolatedClientCancelEvaluateResponse {
  QString id;
  bool dropped = false;
};
struct IsolatedClientSuccessDownloadMessageMediaResponse {
  QString messageId;
  MessageMediaModel media;
};
struct IsolatedClientErrorDownloadMessageMediaResponse {
  QString messageId;
  QString error;
};

using IsolatedClientResponse =
    std::variant<IsolatedClientWaResponse, IsolatedClientSendPortResponse, IsolatedClientError,
                 IsolatedClientSuccessEvaluateResponse, IsolatedClientErrorEvaluateResponse,
                 IsolatedClientCancelEvaluateResponse,
                 IsolatedClientSuccessDownloadMessageMediaResponse,
                 IsolatedClientErrorDownloadMessageMediaResponse>;

}  // namespace lumra::whatsapp
