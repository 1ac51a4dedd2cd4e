#include "server/http/socket_shutdown.h"

#include <winsock2.h>

bool shutDownSending(qintptr socketDescriptor)
{
    return ::shutdown(static_cast<SOCKET>(socketDescriptor), SD_SEND) == 0;
}
