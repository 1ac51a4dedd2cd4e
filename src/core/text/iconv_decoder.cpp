#include "core/text/iconv_decoder.h"

#include <iconv.h>

#include <cerrno>

namespace {

// The descriptor is closed whichever way decoding ends.
class IconvHandle
{
public:
    explicit IconvHandle(const char *from)
        : m_handle(iconv_open("UTF-8", from))
    {}
    ~IconvHandle()
    {
        if (isOpen())
            iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;

    bool isOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

// iconv's input parameter is char ** in glibc and const char ** in some libiconv builds.
template<typename Input>
size_t convert(size_t (*function)(iconv_t, Input, size_t *, char **, size_t *), iconv_t handle, char **input,
               size_t *inputLeft, char **output, size_t *outputLeft)
{
    return function(handle, const_cast<Input>(input), inputLeft, output, outputLeft);
}

constexpr size_t conversionFailed = static_cast<size_t>(-1);

} // namespace

std::optional<QString> decodeWithIconv(QByteArrayView bytes, const char *encoding)
{
    IconvHandle converter(encoding);
    if (!converter.isOpen())
        return std::nullopt;

    char *input = const_cast<char *>(bytes.data());
    size_t inputLeft = static_cast<size_t>(bytes.size());
    // Three UTF-8 bytes per input byte cover the encodings we read; the buffer grows otherwise.
    QByteArray output(bytes.size() * 3 + 16, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        char *written = output.data() + used;
        size_t outputLeft = static_cast<size_t>(output.size() - used);
        const bool flushing = inputLeft == 0;
        // With no input left, the call writes out whatever state the converter still holds.
        const size_t result = flushing ? convert(iconv, converter.get(), nullptr, nullptr, &written, &outputLeft)
                                       : convert(iconv, converter.get(), &input, &inputLeft, &written, &outputLeft);
        used = written - output.data();
        if (result != conversionFailed) {
            if (flushing)
                break;
            continue;
        }
        if (errno != E2BIG)
            return std::nullopt; // an invalid or an incomplete sequence
        output.resize(output.size() * 2);
    }
    output.truncate(used);
    return QString::fromUtf8(output);
}
