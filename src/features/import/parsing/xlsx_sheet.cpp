#include "features/import/parsing/xlsx_sheet.h"

#include "features/import/parsing/bill_problem.h"

#include <zip.h>

#include <QXmlStreamReader>

#include <memory>

namespace {

// A part of a workbook is a few megabytes even for years of bills; more than this is no bill
// (or an archive built to fill memory when unpacked).
constexpr zip_uint64_t maxPartSize = 256 * 1024 * 1024;

BillProblem notAWorkbook(const QString &detail)
{
    return BillProblem{0, QStringLiteral("无法读取这个 .xlsx 文件（%1）").arg(detail)};
}

struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

Archive openArchive(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source)
        throw notAWorkbook(QString::fromUtf8(zip_error_strerror(&error)));
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        const QString detail = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw notAWorkbook(detail);
    }
    zip_error_fini(&error);
    return Archive(archive);
}

// A part of the archive, or nothing when it has no such part.
std::optional<QByteArray> readPart(zip_t *archive, const QString &name)
{
    const QByteArray path = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, path.constData(), 0, &stat) != 0)
        return std::nullopt;
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > maxPartSize)
        throw notAWorkbook(QStringLiteral("%1 过大").arg(name));
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen(archive, path.constData(), 0));
    if (!file)
        throw notAWorkbook(QStringLiteral("%1 无法解压").arg(name));
    QByteArray content(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file.get(), content.data(), stat.size);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        throw notAWorkbook(QStringLiteral("%1 无法解压").arg(name));
    return content;
}

void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw notAWorkbook(QStringLiteral("%1：%2").arg(part, xml.errorString()));
}

// The path of the workbook's first sheet, from the workbook and its relationships.
QString firstSheetPath(zip_t *archive)
{
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const std::optional<QByteArray> workbook = readPart(archive, QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> relations = readPart(archive, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !relations)
        return fallback;

    QString relationId;
    QXmlStreamReader workbookXml(*workbook);
    while (!workbookXml.atEnd() && relationId.isEmpty()) {
        workbookXml.readNext();
        if (workbookXml.isStartElement() && workbookXml.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute &attribute : workbookXml.attributes()) {
                if (attribute.name() == QLatin1String("id")) // r:id, in the relationships' namespace
                    relationId = attribute.value().toString();
            }
        }
    }
    checkXml(workbookXml, QStringLiteral("workbook.xml"));

    QXmlStreamReader relationsXml(*relations);
    while (!relationsXml.atEnd()) {
        relationsXml.readNext();
        if (relationsXml.isStartElement() && relationsXml.name() == QLatin1String("Relationship") &&
            relationsXml.attributes().value(QLatin1String("Id")) == relationId) {
            const QString target = relationsXml.attributes().value(QLatin1String("Target")).toString();
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    checkXml(relationsXml, QStringLiteral("workbook.xml.rels"));
    return fallback;
}

// The text of a string item (<si> or <is>): its <t> elements, the runs' ones included, without
// the phonetic guides (<rPh>).
QString stringItemText(QXmlStreamReader &xml)
{
    const QString end = xml.name().toString();
    QString text;
    int phoneticDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phoneticDepth;
            else if (xml.name() == QLatin1String("t") && phoneticDepth == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phoneticDepth;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(zip_t *archive)
{
    const std::optional<QByteArray> part = readPart(archive, QStringLiteral("xl/sharedStrings.xml"));
    QStringList strings;
    if (!part)
        return strings;
    QXmlStreamReader xml(*part);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(stringItemText(xml));
    }
    checkXml(xml, QStringLiteral("sharedStrings.xml"));
    return strings;
}

// "C12" → 2 (the column of a cell reference), or -1 when it has no letters.
int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        if (++letters > 3)
            return -1; // beyond a sheet's last column, XFD
    }
    return letters == 0 ? -1 : column - 1;
}

// One <c> element; the reader stands on its start.
std::pair<int, QString> readCell(QXmlStreamReader &xml, const QStringList &strings, int nextColumn)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const int referenced = columnOfReference(attributes.value(QLatin1String("r")));
    const int column = referenced >= 0 ? referenced : nextColumn;
    const QStringView kind = attributes.value(QLatin1String("t"));
    QString value;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("v"))
            value = xml.readElementText();
        else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
            value = stringItemText(xml);
        else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
            break;
    }
    if (kind == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= strings.size())
            throw notAWorkbook(QStringLiteral("单元格引用了不存在的文本"));
        value = strings.at(index);
    }
    return {column, value.trimmed()};
}

} // namespace

bool looksLikeZip(const QByteArray &bytes)
{
    return bytes.startsWith("PK\x03\x04");
}

QList<SourceRecord> readXlsxFirstSheet(const QByteArray &bytes)
{
    const Archive archive = openArchive(bytes);
    const QStringList strings = sharedStrings(archive.get());
    const QString sheetPath = firstSheetPath(archive.get());
    const std::optional<QByteArray> sheet = readPart(archive.get(), sheetPath);
    if (!sheet)
        throw notAWorkbook(QStringLiteral("没有工作表"));

    QList<SourceRecord> records;
    QXmlStreamReader xml(*sheet);
    int nextRow = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("row"))
            continue;
        bool numbered = false;
        const int rowNumber = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
        SourceRecord record{numbered && rowNumber > 0 ? rowNumber : nextRow, {}};
        nextRow = record.line + 1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
                const auto [column, text] = readCell(xml, strings, static_cast<int>(record.cells.size()));
                if (column >= record.cells.size())
                    record.cells.resize(column + 1);
                record.cells[column] = text;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
                break;
            }
        }
        records.append(std::move(record));
    }
    checkXml(xml, sheetPath);
    return records;
}
