#include "features/import/parsing/bill_header.h"

BillHeader::BillHeader(const SourceRecord &record)
    : m_line(record.line)
{
    for (const QString &cell : record.cells)
        m_names.append(normalized(cell));
}

QString BillHeader::normalized(const QString &cell)
{
    QString name = cell;
    name.remove(QChar(0xFEFF)); // a byte-order mark that was read as text
    name.remove(u' ');
    name.replace(u'（', u'(');
    name.replace(u'）', u')');
    return name.trimmed();
}

int BillHeader::find(std::initializer_list<const char16_t *> names) const
{
    for (const char16_t *name : names) {
        const qsizetype column = m_names.indexOf(QStringView(name));
        if (column >= 0)
            return static_cast<int>(column);
    }
    return -1;
}

int BillHeader::require(std::initializer_list<const char16_t *> names) const
{
    const int column = find(names);
    if (column < 0)
        throw BillProblem{m_line, QStringLiteral("缺少“%1”列").arg(QStringView(*names.begin()))};
    return column;
}
