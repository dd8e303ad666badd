#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <variant>

#include "core/completer.h"
#include "core/ports/port.h"
#include "whatsapp/client/whatsapp_event.h"
#include "whatsapp/models/message_media.h"

namespace lumra::whatsapp {

// Requests, UI thread to worker.
struct IsolatedClientDestroyRequest {
  core::Completer<> closed;  // once no browser of ours runs any more
};
struct IsolatedClientLogoutRequest {};
struct IsolatedClientCheckConnectionRequest {};
struct IsolatedClientEvaluateRequest {
  QString id;
  QString script;
  nlohmann::json args;
};
struct IsolatedClientDownloadMessageMediaRequest {
  QString messageId;  // serialized
  QString directory;
};

using IsolatedClientRequest =
    std::variant<IsolatedClientDestroyRequest, IsolatedClientLogoutRequest,
                 IsolatedClientCheckConnectionRequest, IsolatedClientEvaluateRequest,
                 IsolatedClientDownloadMessageMediaRequest>;

// Replies, worker to UI thread.
struct IsolatedClientWaResponse {
  WhatsappEvent event;
};
struct IsolatedClientSendPortResponse {
  core::SendPort<IsolatedClientRequest> sendPort;
};
// The worker's start-up failed.
struct IsolatedClientError {
  QString error;
};
struct IsolatedClientSuccessEvaluateResponse {
  QString id;
  nlohmann::json result;
};
struct IsolatedClientErrorEvaluateResponse {
  QString id;
  QString error;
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
                 IsolatedClientSuccessDownloadMessageMediaResponse,
                 IsolatedClientErrorDownloadMessageMediaResponse>;

}  // namespace lumra::whatsapp
