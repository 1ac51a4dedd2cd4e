#include "core/records/parsed_rows.h"

#include "core/errors/app_error.h"

#include <simdjson.h>

#include <optional>

#include <string_view>

namespace {

RowValue rowValue(simdjson::dom::element element)
{
    RowValue value;
    switch (element.type()) {
    case simdjson::dom::element_type::INT64: {
        const int64_t integer = int64_t(element);
        value = RowValue::fromDouble(double(integer));
        value.integer = integer; // exact, also beyond the 53 bits of a double
        break;
    }
    case simdjson::dom::element_type::UINT64:
        // Above qint64: Qt reads such a literal as a double, which no qint64 holds.
        value.kind = RowValue::Kind::Number;
        value.number = double(uint64_t(element));
        break;
    case simdjson::dom::element_type::DOUBLE:
        value = RowValue::fromDouble(double(element));
        break;
    case simdjson::dom::element_type::STRING: {
        const std::string_view text = std::string_view(element);
        value.kind = RowValue::Kind::String;
        value.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
        break;
    }
    case simdjson::dom::element_type::NULL_VALUE:
        value.kind = RowValue::Kind::Null;
        break;
    default:
        value.kind = RowValue::Kind::Other;
        break;
    }
    return value;
}

class SimdjsonRow : public ParsedRow
{
public:
    explicit SimdjsonRow(simdjson::dom::object object)
        : m_object(object)
    {}

    RowValue value(QLatin1String key) const override
    {
        const std::string_view wanted(key.data(), std::size_t(key.size()));
        std::optional<simdjson::dom::element> found;
        for (const simdjson::dom::key_value_pair field : m_object) {
            if (field.key == wanted)
                found = field.value; // the last occurrence wins
        }
        return found ? rowValue(*found) : RowValue();
    }

private:
    simdjson::dom::object m_object;
};

// Parses a long text where it is when its buffer has room past the end, else from a copy.
simdjson::simdjson_result<simdjson::dom::element> parseText(simdjson::dom::parser &parser, const QByteArray &utf8)
{
    static_assert(rowParserPadding >= qsizetype(simdjson::SIMDJSON_PADDING));
    const bool roomPastTheEnd = utf8.capacity() - utf8.size() >= rowParserPadding;
    if (roomPastTheEnd)
        return parser.parse(reinterpret_cast<const uint8_t *>(utf8.constData()), std::size_t(utf8.size()), false);
    return parser.parse(utf8.constData(), std::size_t(utf8.size()), true);
}

} // namespace

ParsedRowsOutcome convertParsedRows(const QByteArray &utf8, const std::function<bool(const JsonRow &)> &drop,
                                    const std::function<void(const JsonRow &)> &convertRow,
                                    const std::function<void(qsizetype entries)> &reserve)
{
    simdjson::dom::parser parser;
    simdjson::dom::array rows;
    if (parseText(parser, utf8).get_array().get(rows) != simdjson::SUCCESS)
        return ParsedRowsOutcome::NotAnArray;
    if (reserve)
        reserve(qsizetype(rows.size()));

    bool converting = true;
    for (const simdjson::dom::element entry : rows) {
        simdjson::dom::object object;
        if (entry.get_object().get(object) != simdjson::SUCCESS) {
            converting = false; // not a row; other entries may still be due for the clean-up
            continue;
        }
        const SimdjsonRow row(object);
        if (drop && drop(row))
            return ParsedRowsOutcome::RowsToDrop;
        if (!converting)
            continue;
        try {
            convertRow(row);
        } catch (const AppError &) {
            converting = false;
        }
    }
    return converting ? ParsedRowsOutcome::Converted : ParsedRowsOutcome::RowNotConverted;
}

void convertRowTexts(const RowList &rows, const std::function<void(const JsonRow &)> &convertRow,
                     const std::function<bool(qsizetype index)> &reuse)
{
    simdjson::dom::parser parser;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (reuse && reuse(index))
            continue;
        simdjson::dom::object object;
        if (parseText(parser, rows.text(index)).get_object().get(object) != simdjson::SUCCESS)
            throw AppError::format(QStringLiteral("A delivered row is not a JSON object."));
        convertRow(SimdjsonRow(object));
    }
}

bool forEachArrayEntry(const QByteArray &utf8, const std::function<void(QByteArray text, const JsonRow *row)> &take)
{
    // The array is walked On-Demand: only the positions of its structure are indexed, and each
    // entry's text is taken as it stands in the reply. Each row is then read on its own, which
    // also checks it, so no parsed copy of the whole text is ever held.
    std::optional<simdjson::padded_string> copy;
    const char *text = utf8.constData();
    std::size_t capacity = std::size_t(utf8.capacity());
    if (utf8.capacity() - utf8.size() < rowParserPadding) {
        copy.emplace(utf8.constData(), std::size_t(utf8.size()));
        text = copy->data();
        capacity = copy->size() + simdjson::SIMDJSON_PADDING;
    }
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::array entries;
    if (parser.iterate(text, std::size_t(utf8.size()), capacity).get(document) != simdjson::SUCCESS ||
        document.get_array().get(entries) != simdjson::SUCCESS)
        return false;

    simdjson::dom::parser rowParser;
    for (auto entry : entries) {
        simdjson::ondemand::value value;
        simdjson::ondemand::json_type type;
        if (entry.get(value) != simdjson::SUCCESS || value.type().get(type) != simdjson::SUCCESS)
            return false;
        std::string_view raw;
        simdjson::error_code error = simdjson::SUCCESS;
        if (type == simdjson::ondemand::json_type::object) {
            simdjson::ondemand::object object;
            error = value.get_object().get(object);
            if (!error)
                error = object.raw_json().get(raw);
        } else if (type == simdjson::ondemand::json_type::array) {
            simdjson::ondemand::array array;
            error = value.get_array().get(array);
            if (!error)
                error = array.raw_json().get(raw);
        } else {
            raw = value.raw_json_token();
        }
        if (error)
            return false;
        QByteArray entryText = QByteArray(raw.data(), qsizetype(raw.size())).trimmed();
        simdjson::dom::element parsed;
        if (parseText(rowParser, entryText).get(parsed) != simdjson::SUCCESS)
            return false;
        simdjson::dom::object object;
        if (parsed.get_object().get(object) != simdjson::SUCCESS) {
            take(std::move(entryText), nullptr);
            continue;
        }
        const SimdjsonRow parsedRow(object);
        const JsonRow row(parsedRow);
        take(std::move(entryText), &row);
    }
    // Nothing may follow the array.
    const char *rest = nullptr;
    return document.current_location().get(rest) != simdjson::SUCCESS;
}
