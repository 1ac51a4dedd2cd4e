#include "server/server_log.h"

Q_LOGGING_CATEGORY(lcServer, "pennyloft.server")
