#pragma once

#include <QByteArray>

#include <optional>
#include <utility>

// Takes the first whole HTTP/1.1 answer (framed by Content-Length) off the front of `buffer`:
// its status and body. Nothing while it has not all arrived.
inline std::optional<std::pair<int, QByteArray>> takeHttpAnswer(QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QByteArray head = buffer.left(headEnd).toLower();
    const qsizetype lengthAt = head.indexOf("content-length:");
    const qsizetype length = lengthAt < 0
        ? 0
        : head.mid(lengthAt + 15, head.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    std::pair<int, QByteArray> answer{buffer.mid(9, 3).toInt(), buffer.mid(headEnd + 4, length)};
    buffer.remove(0, headEnd + 4 + length);
    return answer;
}
