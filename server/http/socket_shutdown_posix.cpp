#include "server/http/socket_shutdown.h"

#include <sys/socket.h>

bool shutDownSending(qintptr socketDescriptor)
{
    return ::shutdown(static_cast<int>(socketDescriptor), SHUT_WR) == 0;
}
