#pragma once

#include <QLoggingCategory>

// The program's logging categories, one per part, so that a part's messages can be turned on or
// off with QT_LOGGING_RULES (for example "pennyloft.backend.debug=true" or
// "pennyloft.update.warning=false"). The local server logs under "pennyloft.server"
// (server/server_log.h).
Q_DECLARE_LOGGING_CATEGORY(lcBackend) // "pennyloft.backend": the backend client, sign-in and its session
Q_DECLARE_LOGGING_CATEGORY(lcStore) // "pennyloft.store": preferences, credentials, settings, offline snapshots
Q_DECLARE_LOGGING_CATEGORY(lcLedger) // "pennyloft.ledger": the ledger's repositories and their effects
Q_DECLARE_LOGGING_CATEGORY(lcImport) // "pennyloft.import": reading, booking and undoing imported bills
Q_DECLARE_LOGGING_CATEGORY(lcUpdate) // "pennyloft.update": the update check, download and its dialogs
Q_DECLARE_LOGGING_CATEGORY(lcApp) // "pennyloft.app": start-up: fonts, the window's place, the recovery window
