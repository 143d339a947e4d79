#pragma once

// The request plumbing shared by the REST clients that borrow the controller's session
// client (AI control, advanced operations).

#include "services/http_types.h"

#include <QCoroTask>

#include <chrono>

namespace quorvex {

class SessionClient;

HttpRequest makeServiceRequest(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body = {});

// Sends within the operation's own time-out (scaled by the timing table). A missing client
// reads as a transport failure.
QCoro::Task<HttpResponse> sendServiceRequest(SessionClient* client, HttpRequest request,
                                             std::chrono::milliseconds timeout);

// What a failure log line says: the transport error, or the status with an optional
// note; never the body, which may echo what was sent.
QString failureReason(const HttpResponse& response, const char* what = nullptr);

} // namespace quorvex
