#include "core/logging/log_categories.h"

Q_LOGGING_CATEGORY(lcBackend, "pennyloft.backend")
Q_LOGGING_CATEGORY(lcStore, "pennyloft.store")
Q_LOGGING_CATEGORY(lcLedger, "pennyloft.ledger")
Q_LOGGING_CATEGORY(lcImport, "pennyloft.import")
Q_LOGGING_CATEGORY(lcUpdate, "pennyloft.update")
Q_LOGGING_CATEGORY(lcApp, "pennyloft.app")
