#pragma once

#include <QByteArray>

// Decodes a chunked request body as its bytes arrive, keeping no more than the body itself
// and one chunk-size line.
class ChunkedBody
{
public:
    enum class Status
    {
        NeedMore,
        Done,
        Malformed,
        TooLarge
    };

    explicit ChunkedBody(qint64 maxBodyBytes);

    // Takes bytes from the front of `input` (removing what it used) and appends the data to the
    // body. Done when the last chunk and the trailer have been read; bytes after them stay in
    // `input` (the next request).
    Status feed(QByteArray &input);
    const QByteArray &body() const { return m_body; }
    QByteArray takeBody() { return std::move(m_body); }

private:
    enum class State
    {
        Size,
        Data,
        DataEnd,
        Trailer
    };

    qint64 m_maxBodyBytes;
    State m_state = State::Size;
    qint64 m_chunkLeft = 0;
    QByteArray m_body;
};
