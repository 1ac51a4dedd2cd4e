#include "core/router/router_refresh_stream.h"

#include "core/backend/auth/auth_client.h"
#include "core/router/app_router.h"

RouterRefreshStream::RouterRefreshStream(AppRouter *router, AuthClient *auth, QObject *parent)
    : QObject(parent)
{
    connect(auth, &AuthClient::authStateChanged, router, &AppRouter::refresh);
    router->refresh();
}
