#pragma once

#include "core/errors/app_error.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

// The text a backend put in an error reply: PostgREST's "message", GoTrue's "msg",
// "error_description" or "message", or a plain "error". Falls back to the HTTP status.
QString backendErrorMessage(const QByteArray &body, int httpStatus);

// An exchange that broke off below HTTP — refused, unreachable, reset, a malformed reply —
// as a connection failure. A reset or closed connection carries "Connection reset by peer",
// the text callers look for. A peer that fell silent past the idle limit is a time-out.
AppError connectionFailure(QNetworkReply::NetworkError code, const QString &detail);
