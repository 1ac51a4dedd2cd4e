#pragma once

#include <QLoggingCategory>

// The local server's logging category, "pennyloft.server": QT_LOGGING_RULES="pennyloft.server.warning=false"
// silences it.
Q_DECLARE_LOGGING_CATEGORY(lcServer)
