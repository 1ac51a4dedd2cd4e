#pragma once

#include <QtGlobal>

// Closes the sending half of a connected TCP socket, so that the peer reads the end of the
// stream, while what the peer still sends can be read: the half-close QTcpSocket does not
// offer. False when the system refuses (the connection is already gone).
bool shutDownSending(qintptr socketDescriptor);
