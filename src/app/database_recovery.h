#pragma once

#include "core/view/database_recovery_state.h"

#include <QString>

#include <optional>

class QQmlEngine;

// A database that fails its check at start, while a sound backup of it exists: the user is
// offered the newest backup in a window of its own (DatabaseRecovery.qml) before the program
// goes on, and the start begins again with the backup in place or, if the user declines,
// with the damaged file set aside and a new database.
namespace DatabaseRecovery {

enum class Choice
{
    Restored, // the backup is in place of the damaged database
    StartEmpty, // set the damaged database aside and start with a new one
    Closed, // the window was closed: nothing changed
};

// What the window offers for the database of the embedded backend in this folder: the newest
// sound backup and putting it back, the damaged database moved to "….damaged-<time>"; none
// when there is no sound backup.
std::optional<DatabaseRecoveryState::Services> offer(const QString &serverDataDir);

// Shows the window and waits for the user's choice.
Choice ask(QQmlEngine &engine, DatabaseRecoveryState &state, const QString &dataFolder);

} // namespace DatabaseRecovery
