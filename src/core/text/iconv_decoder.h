#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Decodes bytes in a named encoding ("GB18030", "GBK", "UTF-16LE", …) with iconv, which works
// the same on every platform: Qt's own decoders for the Chinese encodings rely on ICU, which a
// Windows build of Qt may lack. Gives nothing for an encoding iconv does not know and for bytes
// that are not valid in it; a byte-order mark is kept as U+FEFF.
std::optional<QString> decodeWithIconv(QByteArrayView bytes, const char *encoding);
