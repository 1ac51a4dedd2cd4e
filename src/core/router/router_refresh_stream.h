#pragma once

#include <QObject>

class AppRouter;
class AuthClient;

// Makes the route table run its guard again: once when created, then on every sign-in state
// event of the backend client, for as long as it lives.
class RouterRefreshStream : public QObject
{
    Q_OBJECT
public:
    RouterRefreshStream(AppRouter *router, AuthClient *auth, QObject *parent = nullptr);
};
