#pragma once

#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <optional>

// One value of a backend row as RowReader sees it, whichever JSON parser read the row.
struct RowValue
{
    enum class Kind
    {
        Absent,
        Null,
        Number,
        String,
        Other
    };

    Kind kind = Kind::Absent;
    double number = 0;
    // The number as a whole number, when it is one and fits qint64 (1, 1.0 and 1e3 do; 1.5 and
    // 1e19 do not).
    std::optional<qint64> integer;
    QString text;

    static RowValue fromJson(const QJsonValue &value);
    static RowValue fromDouble(double value);
};

// A row read by a parser other than Qt's, such as the snapshot fast path (parsed_rows.h).
class ParsedRow
{
public:
    virtual ~ParsedRow() = default;
    // Where a key occurs more than once, the last occurrence counts, as in Qt's parser.
    virtual RowValue value(QLatin1String key) const = 0;
};

// One backend row: a Qt JSON object or a ParsedRow. It refers to the row, which must outlive
// it. Converting from QJsonObject is implicit, so record types take a JsonRow and every caller
// that holds a QJsonObject stays as it is.
class JsonRow
{
public:
    JsonRow(const QJsonObject &object)
        : m_object(&object)
    {}
    JsonRow(const ParsedRow &row)
        : m_parsed(&row)
    {}

    RowValue value(QLatin1String key) const;

private:
    const QJsonObject *m_object = nullptr;
    const ParsedRow *m_parsed = nullptr;
};
