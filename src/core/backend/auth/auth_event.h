#pragma once

#include <QMetaType>

// What changed about the sign-in state.
enum class AuthEvent
{
    InitialSession, // the stored session (or none) was made current at start-up
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
};
Q_DECLARE_METATYPE(AuthEvent)
