#include "server/rest/row_json.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// One key of the written objects and where its value sits in a whole row.
struct KeyAndIndex
{
    QByteArray quotedKey; // "key":
    qsizetype index = 0;
    ColumnKind kind = ColumnKind::Text;
};

char hexDigit(uchar value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// A JSON string with the escapes QJsonDocument uses: the two-letter ones where JSON has them,
// \u00XX for the other control characters, everything else as UTF-8.
void appendString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        const auto u = uchar(c);
        if (u >= 0x20 && u != '"' && u != '\\') {
            out += c;
            continue;
        }
        out += '\\';
        switch (u) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hexDigit(u >> 4);
            out += hexDigit(u & 0xf);
        }
    }
    out += '"';
}

void appendValue(QByteArray &out, ColumnKind kind, const QVariant &value)
{
    if (value.isNull()) {
        out += "null";
        return;
    }
    switch (kind) {
    case ColumnKind::BigInt:
        out += QByteArray::number(value.toLongLong());
        return;
    case ColumnKind::Double: {
        const double number = value.toDouble();
        out += std::isfinite(number) ? QByteArray::number(number, 'g', QLocale::FloatingPointShortest)
                                     : QByteArrayLiteral("null");
        return;
    }
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
    case ColumnKind::Uuid:
        appendString(out, value.toString());
        return;
    }
    out += "null";
}

// The selected columns in the order QJsonObject keeps its keys, each key once.
QList<KeyAndIndex> keysInObjectOrder(const TableSpec &table, const QList<SelectedColumn> &columns)
{
    QList<SelectedColumn> sorted = columns;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SelectedColumn &a, const SelectedColumn &b) { return a.key < b.key; });
    QList<KeyAndIndex> keys;
    for (const SelectedColumn &selected : std::as_const(sorted)) {
        qsizetype index = 0;
        while (index < table.columns.size() && table.columns.at(index).name != selected.column->name)
            ++index;
        QByteArray quotedKey;
        appendString(quotedKey, selected.key);
        quotedKey += ':';
        KeyAndIndex key{quotedKey, index, selected.column->kind};
        if (!keys.isEmpty() && keys.constLast().quotedKey == quotedKey)
            keys.last() = key; // inserting a key again replaces its value
        else
            keys.append(key);
    }
    return keys;
}

} // namespace

namespace RowJson {

QByteArray array(const TableSpec &table, const QList<QVariantList> &rows, const QList<SelectedColumn> &columns)
{
    const QList<KeyAndIndex> keys = keysInObjectOrder(table, columns);
    QByteArray out;
    out.reserve(2 + rows.size() * (2 + keys.size() * 24));
    out += '[';
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out += ',';
        out += '{';
        const QVariantList &row = rows.at(r);
        for (qsizetype k = 0; k < keys.size(); ++k) {
            if (k > 0)
                out += ',';
            const KeyAndIndex &key = keys.at(k);
            out += key.quotedKey;
            appendValue(out, key.kind, row.value(key.index));
        }
        out += '}';
    }
    out += ']';
    return out;
}

} // namespace RowJson
