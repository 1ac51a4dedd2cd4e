/*
 * Drives the start to one of three ends: a started root, a failure's text, or neither when the
 * user closes the recovery window. Each round of the loop starts a fresh root; if its database
 * proves damaged, that root is destroyed, the user is asked, and the answer decides how the next
 * root is made.
 */
#include "app/backend_start.h"

#include "app/database_recovery.h"
#include "app/embedded_server.h"
#include "app/showcase_mode.h"
#include "core/errors/app_error.h"

#include <QCoroTask>
#include <QQmlEngine>

namespace {

// Turns an AppError into its text, so the loop can test a plain value; other exceptions pass
// through.
QCoro::Task<std::optional<QString>> start(AppRoot *root, ShowcaseMode *showcase)
{
    try {
        co_await root->start();
        co_await showcase->prepare(root);
    } catch (const AppError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

} // namespace

StartedRoot startWithRecovery(std::unique_ptr<AppRoot> root,
                              const std::function<std::unique_ptr<AppRoot>(bool)> &makeRoot, ShowcaseMode &showcase,
                              const QString &dataFolder)
{
    // A throw-away backend has nothing worth recovering: its damage is set aside at once.
    bool setAsideDamaged = showcase.active();
    for (;;) {
        const std::optional<QString> failure = QCoro::waitFor(start(root.get(), &showcase));
        if (!failure)
            return {std::move(root), std::nullopt};
        if (setAsideDamaged || !root->embeddedServer() || !root->embeddedServer()->databaseFoundDamaged())
            return {nullptr, failure};
        root.reset(); // the embedded backend lets go of the database
        if (const auto offer = DatabaseRecovery::offer(AppRoot::backendDataDir(dataFolder))) {
            DatabaseRecoveryState recovery(*offer);
            QQmlEngine recoveryEngine;
            const DatabaseRecovery::Choice choice = DatabaseRecovery::ask(recoveryEngine, recovery, dataFolder);
            if (choice == DatabaseRecovery::Choice::Closed)
                return {nullptr, std::nullopt};
            // Restored leaves this false, so a restored file that is found damaged again leads to
            // a new offer instead of being set aside.
            setAsideDamaged = choice == DatabaseRecovery::Choice::StartEmpty;
        } else {
            setAsideDamaged = true;
        }
        root = makeRoot(setAsideDamaged);
    }
}
