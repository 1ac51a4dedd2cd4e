#pragma once

#include "app/app_container.h"
#include "await_result.h"
#include "features/account/repository/account_repository.h"
#include "qml_harness.h"

#include <QQmlProperty>
#include <QTest>

// Shared steps of the asset screens' window tests.
namespace AssetUi {

// Waits until the item shows the text; true when it does.
inline bool waitForText(QmlHarness &h, const QString &objectName, const QString &text)
{
    return h.waitUntil([&] { return h.text(objectName) == text; });
}

inline bool enabled(QmlHarness &h, const QString &objectName)
{
    QQuickItem *item = h.find(objectName);
    return item && item->isEnabled();
}

// Signs a fresh user up and waits for the asset overview with its totals.
inline bool openOverview(QmlHarness &h)
{
    return h.signUp(QStringLiteral("mei@example.com"), QStringLiteral("secret-123")) &&
        waitForText(h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE50.00"));
}

// An account stored directly through the repository, as another device would.
inline bool storeAccount(QmlHarness &h, const QString &name, double balance)
{
    AccountModel account({.name = name, .type = QStringLiteral("default"), .balance = balance});
    auto result = awaitResult(h.root().container()->accountRepositoryProvider()->createAccount(account));
    return result.index() == 0;
}

} // namespace AssetUi
