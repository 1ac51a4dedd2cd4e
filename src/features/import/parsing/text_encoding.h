#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

struct DecodedText
{
    QString encoding; // "UTF-8", "UTF-8 BOM", "GB18030", "UTF-16LE", "UTF-16BE"
    QString text; // without the byte-order mark
};

// Finds the encoding of a text file and decodes it: a byte-order mark names it; without one,
// UTF-16 shows by its zero bytes, valid UTF-8 is taken as UTF-8, and anything else must be
// GB18030 (which includes GBK and GB2312), as the payment apps write it. Gives nothing for bytes
// that are none of these.
std::optional<DecodedText> decodeBillText(QByteArrayView bytes);
