/*
 * Turns one entry of a channel join into a binding, echoes it for the reply and judges row changes
 * against it. The filter text is split once, while the entry is read, into a column, an operator
 * and its values, so judging a change only compares. A change must pass the event, then the table,
 * then the filter. The operator None stands for "no filter" in a finished binding, and during
 * parsing also for "not understood yet".
 */
#include "server/realtime/change_binding.h"

#include <QJsonValue>

#include <array>
#include <utility>

namespace {

const QString kWildcard = QStringLiteral("*");
const QString kPublicSchema = QStringLiteral("public");

bool isKnownEvent(const QString &event)
{
    return event == kWildcard || event == QLatin1String("INSERT") || event == QLatin1String("UPDATE") ||
        event == QLatin1String("DELETE");
}

// A column value as filter text: numbers compare as numbers, everything else as text.
std::optional<double> asNumber(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

QString asFilterText(const QJsonValue &value)
{
    // Seventeen significant digits carry a double through text unchanged: 0.1 becomes
    // 0.10000000000000001, which asNumber reads back as the same double as a filter's "0.1".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A null column takes part as the text "null", so "column=eq.null" finds it.
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    // Arrays and objects come out as empty text, since toString() only converts strings.
    return value.toString();
}

// Negative, zero or positive as `left` sorts before, with or after `right`.
int compareFilterValues(const QString &left, const QString &right)
{
    // Both sides must parse for a numeric comparison: "10" sorts after "9", though as text it
    // would sort before. With "abc" against "7" both are compared as text.
    const auto leftNumber = asNumber(left);
    const auto rightNumber = asNumber(right);
    if (leftNumber && rightNumber)
        return *leftNumber < *rightNumber ? -1 : (*leftNumber > *rightNumber ? 1 : 0);
    return left.compare(right);
}

} // namespace

// The first check that fails decides the error text. `error` is written without a null test, so
// callers must pass a valid pointer; on success it stays untouched.
std::optional<ChangeBinding> ChangeBinding::fromJoinEntry(const QJsonObject &entry, int id, QString *error)
{
    ChangeBinding binding;
    binding.m_id = id;
    // A missing field reads as empty text. That is refused for the event and the schema, but means
    // every table for the table and no filter for the filter.
    binding.m_event = entry.value(QLatin1String("event")).toString();
    binding.m_schema = entry.value(QLatin1String("schema")).toString();
    binding.m_table = entry.value(QLatin1String("table")).toString();
    binding.m_filter = entry.value(QLatin1String("filter")).toString();

    if (!isKnownEvent(binding.m_event)) {
        *error = QStringLiteral("unknown change event \"%1\"; use *, INSERT, UPDATE or DELETE").arg(binding.m_event);
        return std::nullopt;
    }
    if (binding.m_schema != kPublicSchema && binding.m_schema != kWildcard) {
        *error = QStringLiteral("schema \"%1\" has no tables; use public").arg(binding.m_schema);
        return std::nullopt;
    }
    if (binding.m_filter.isEmpty())
        return binding;

    // "column=op.value"; `in` takes a parenthesised, comma-separated list.
    static const std::array<std::pair<QLatin1String, Operator>, 7> operators{{
        {QLatin1String("eq"), Operator::Eq},
        {QLatin1String("neq"), Operator::Neq},
        {QLatin1String("lt"), Operator::Lt},
        {QLatin1String("lte"), Operator::Lte},
        {QLatin1String("gt"), Operator::Gt},
        {QLatin1String("gte"), Operator::Gte},
        {QLatin1String("in"), Operator::In},
    }};
    // For "account_id=eq.7" equals is 10 and dot is 13, so the operator is the 2 characters from
    // 11 and the operand starts at 14. The dot is sought after the equals sign, and only the first
    // one splits: "price=gt.1.5" keeps the operand "1.5". An empty column name, as in "=eq.7",
    // fails equals > 0.
    const qsizetype equals = binding.m_filter.indexOf(QLatin1Char('='));
    const qsizetype dot = binding.m_filter.indexOf(QLatin1Char('.'), equals + 1);
    if (equals > 0 && dot > equals) {
        const QString op = binding.m_filter.mid(equals + 1, dot - equals - 1);
        for (const auto &[name, value] : operators) {
            if (op == name)
                binding.m_operator = value;
        }
    }
    if (binding.m_operator == Operator::None) {
        *error = QStringLiteral("filter \"%1\" is not of the form column=op.value with op one of "
                                "eq, neq, lt, lte, gt, gte, in")
                     .arg(binding.m_filter);
        return std::nullopt;
    }
    binding.m_filterColumn = binding.m_filter.left(equals);
    const QString operand = binding.m_filter.mid(dot + 1);
    if (binding.m_operator == Operator::In) {
        if (!operand.startsWith(QLatin1Char('(')) || !operand.endsWith(QLatin1Char(')'))) {
            *error = QStringLiteral("filter \"%1\" needs its in-list in parentheses").arg(binding.m_filter);
            return std::nullopt;
        }
        // "(1, 2)" yields "1" and "2". split() returns at least one part, even for "()", so a
        // binding with an operator has at least one value, which filterHolds relies on.
        for (const QString &value : operand.mid(1, operand.size() - 2).split(QLatin1Char(',')))
            binding.m_filterValues.append(value.trimmed());
    } else {
        binding.m_filterValues.append(operand);
    }
    return binding;
}

// The filter is echoed from the text received, not rebuilt from its parts, because the parsed
// in-list has lost its spacing.
QJsonObject ChangeBinding::toReplyEntry() const
{
    QJsonObject entry{
        {QLatin1String("id"), m_id},
        {QLatin1String("event"), m_event},
        {QLatin1String("schema"), m_schema},
    };
    if (!m_table.isEmpty())
        entry.insert(QLatin1String("table"), m_table);
    if (!m_filter.isEmpty())
        entry.insert(QLatin1String("filter"), m_filter);
    return entry;
}

// The schema is not tested here, because fromJoinEntry lets only "public" and "*" through.
bool ChangeBinding::matches(const RowChange &change) const
{
    if (m_event != kWildcard && m_event != change.type)
        return false;
    if (!m_table.isEmpty() && m_table != kWildcard && m_table != change.table)
        return false;
    if (m_operator == Operator::None)
        return true;
    // A deleted row is known by its key alone, which a filter on another column cannot judge:
    // Supabase passes deletes to filtered channels unfiltered, and so does this server.
    if (change.type == QLatin1String("DELETE"))
        return true;
    // Only the new row is judged: with "account_id=eq.7", an update that changes the column from 7
    // to 8 does not match.
    return filterHolds(change.record);
}

bool ChangeBinding::filterHolds(const QJsonObject &row) const
{
    // A row without the column fails under each operator, Neq included.
    if (!row.contains(m_filterColumn))
        return false;
    const QString value = asFilterText(row.value(m_filterColumn));
    // constFirst() needs a non-empty list. The In case ignores this order and compares the
    // candidates one by one.
    const int order = compareFilterValues(value, m_filterValues.constFirst());
    switch (m_operator) {
    case Operator::Eq:
        return order == 0;
    case Operator::Neq:
        return order != 0;
    case Operator::Lt:
        return order < 0;
    case Operator::Lte:
        return order <= 0;
    case Operator::Gt:
        return order > 0;
    case Operator::Gte:
        return order >= 0;
    case Operator::In:
        for (const QString &candidate : m_filterValues) {
            if (compareFilterValues(value, candidate) == 0)
                return true;
        }
        return false;
    case Operator::None:
        break;
    }
    return true;
}
