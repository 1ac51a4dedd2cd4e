#include "server/http/chunked_body.h"

namespace {

// A chunk-size line or trailer line longer than this is not one a client writes.
constexpr qsizetype MaxLineBytes = 4096;

} // namespace

ChunkedBody::ChunkedBody(qint64 maxBodyBytes)
    : m_maxBodyBytes(maxBodyBytes)
{}

ChunkedBody::Status ChunkedBody::feed(QByteArray &input)
{
    qsizetype at = 0;
    const auto finish = [&](Status status) {
        input.remove(0, at);
        return status;
    };
    for (;;) {
        if (m_state == State::Data) {
            const qsizetype taken = qsizetype(std::min<qint64>(m_chunkLeft, input.size() - at));
            m_body.append(input.constData() + at, taken);
            at += taken;
            m_chunkLeft -= taken;
            if (m_chunkLeft > 0)
                return finish(Status::NeedMore);
            m_state = State::DataEnd;
        }
        const qsizetype lineEnd = input.indexOf("\r\n", at);
        if (lineEnd < 0)
            return finish(input.size() - at > MaxLineBytes ? Status::Malformed : Status::NeedMore);
        const QByteArrayView line(input.constData() + at, lineEnd - at);
        at = lineEnd + 2;
        switch (m_state) {
        case State::DataEnd:
            if (!line.isEmpty())
                return finish(Status::Malformed);
            m_state = State::Size;
            break;
        case State::Size: {
            const qsizetype extension = line.indexOf(';');
            const QByteArrayView digits = (extension < 0 ? line : line.first(extension)).trimmed();
            bool ok = false;
            const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0 || digits.startsWith('-') || digits.startsWith('+'))
                return finish(Status::Malformed);
            if (m_body.size() + size > m_maxBodyBytes)
                return finish(Status::TooLarge);
            m_chunkLeft = size;
            m_state = size == 0 ? State::Trailer : State::Data;
            break;
        }
        case State::Trailer:
            if (line.isEmpty())
                return finish(Status::Done);
            break; // trailer fields are read past and ignored
        case State::Data:
            break;
        }
    }
}
