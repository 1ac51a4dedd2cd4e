#pragma once

#include <QtGlobal>

#include <chrono>

// How much the HTTP layer lets one client hold. Every limit bounds memory or time that a client
// could otherwise take from all others: a request is read within fixed times and sizes, and
// connections beyond the cap push out the longest-idle ones.
struct HttpLimits
{
    int maxConnections = 512; // open HTTP connections (WebSockets not counted)
    qint64 maxHeaderBytes = 64 * 1024; // request line and headers; past it 431
    qint64 maxBodyBytes = 8 * 1024 * 1024; // request body; past it 413, before it is read
    std::chrono::milliseconds headerTimeout{10'000}; // first byte of a request to the end of its headers
    std::chrono::milliseconds bodyTimeout{30'000}; // end of the headers to the end of the body
    std::chrono::milliseconds idleTimeout{30'000}; // a connection without a request, or a reply not taken up
    // A connection closed by the server, after its last answer has gone out, still reads and
    // drops what the client sends until the client closes too, for at most this long and this
    // many bytes: a client still sending its request then reads the answer instead of a reset.
    std::chrono::milliseconds lingerTimeout{2'000};
    qint64 maxLingerBytes = 64 * 1024 * 1024;
};
