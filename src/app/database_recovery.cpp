#include "app/database_recovery.h"

#include "core/errors/app_error.h"
#include "core/logging/log_categories.h"
#include "server/local_server.h"
#include "server/storage/database_backups.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtConcurrent>

#include <memory>

namespace DatabaseRecovery {
namespace {

// Off the interface thread: the copy is as large as the ledger.
QCoro::Task<> restore(QString databasePath, QString backupPath)
{
    const auto work = [databasePath, backupPath] {
        return DatabaseBackups::restore(databasePath, backupPath, QDateTime::currentDateTime(),
                                        QStringLiteral("damaged"));
    };
    QFuture<DatabaseBackups::Restored> restoring = QtConcurrent::run(work);
    const DatabaseBackups::Restored restored = co_await restoring;
    if (!restored.error.isEmpty())
        throw AppError::backend(restored.error);
}

} // namespace

std::optional<DatabaseRecoveryState::Services> offer(const QString &serverDataDir)
{
    const QString database = LocalServer::databasePath(serverDataDir);
    const std::optional<DatabaseBackups::Summary> backup = DatabaseBackups(database).latestSound();
    if (!backup)
        return std::nullopt;
    DatabaseRecoveryState::Services services;
    services.backupTakenAt = backup->takenAt;
    services.backupTimeKnown = backup->timeKnown;
    services.backupTransactions = backup->transactions;
    services.restore = [database, path = backup->path] { return restore(database, path); };
    return services;
}

Choice ask(QQmlEngine &engine, DatabaseRecoveryState &state, const QString &dataFolder)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/DatabaseRecovery.qml")));
    const QVariantMap properties{{QStringLiteral("recovery"), QVariant::fromValue(&state)},
                                 {QStringLiteral("dataFolder"), QDir::toNativeSeparators(dataFolder)}};
    const std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    if (!window) {
        qCWarning(lcApp, "The database recovery window cannot be made: %s", qUtf8Printable(component.errorString()));
        return Choice::StartEmpty; // as when there is no backup: the program says so in its window
    }

    // The application's own loop, which the program's quit (the session ends, Ctrl+C) also
    // ends: that is a close. The first choice ends it; the connections go before the window,
    // whose destruction hides it, so that nothing asks the application to exit afterwards.
    std::optional<Choice> choice;
    const QObject choosing;
    const auto choose = [&choice](Choice chosen) {
        if (choice)
            return;
        choice = chosen;
        QCoreApplication::exit(0);
    };
    QObject::connect(&state, &DatabaseRecoveryState::restored, &choosing, [&] { choose(Choice::Restored); });
    QObject::connect(&state, &DatabaseRecoveryState::startEmptyChosen, &choosing, [&] { choose(Choice::StartEmpty); });
    QObject::connect(window, &QWindow::visibleChanged, &choosing, [&](bool visible) {
        if (!visible)
            choose(Choice::Closed);
    });
    QCoreApplication::exec();
    return choice.value_or(Choice::Closed);
}

} // namespace DatabaseRecovery
