#include "core/store/preference_file.h"

#include "core/errors/app_error.h"
#include "core/records/parsed_rows.h"
#include "core/store/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QByteArray textHeader = QByteArrayLiteral("text\n");
const QByteArray listHeader = QByteArrayLiteral("list\n");

bool keepsItsOwnByte(uchar byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_';
}

// Windows refuses these names as files, whatever extension follows.
bool isWindowsDeviceName(const QString &name)
{
    static const QStringList fixed = {QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
                                      QStringLiteral("nul")};
    if (fixed.contains(name))
        return true;
    return name.size() == 4 && (name.startsWith(QStringLiteral("com")) || name.startsWith(QStringLiteral("lpt"))) &&
        name.at(3).isDigit();
}

QString escapedByte(uchar byte)
{
    return QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

bool writeAll(QSaveFile &file, const QByteArray &bytes)
{
    return file.write(bytes) == bytes.size();
}

// Writes a text as UTF-8 in slices, so a snapshot of tens of megabytes never needs its whole
// UTF-8 form (and the three-times larger buffer QString::toUtf8 starts from) in memory at once.
// A slice never ends between the two halves of a surrogate pair.
bool writeUtf8(QSaveFile &file, QStringView text)
{
    constexpr qsizetype sliceLength = 256 * 1024;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype length = std::min(sliceLength, text.size() - start);
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
            --length;
        if (!writeAll(file, text.sliced(start, length).toUtf8()))
            return false;
        start += length;
    }
    return true;
}

bool writeValue(QSaveFile &file, const PreferenceValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return writeAll(file, textHeader) && writeUtf8(file, *text);
    if (const auto *utf8 = std::get_if<Utf8Text>(&value))
        return writeAll(file, textHeader) && writeAll(file, utf8->bytes);
    const auto &list = std::get<QStringList>(value);
    return writeAll(file, listHeader) &&
        writeAll(file, QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

} // namespace

PreferenceFile::PreferenceFile(const QString &directory, QString key)
    : m_key(std::move(key))
    , m_directory(directory)
    , m_path(QDir(directory).filePath(fileNameFor(m_key)))
{
    if (m_key.isEmpty())
        throw AppError::invalidArgument(QStringLiteral("本地数据的键不能为空"));
}

QString PreferenceFile::fileNameFor(const QString &key)
{
    QString name;
    for (const char c : key.toUtf8()) {
        const auto byte = static_cast<uchar>(c);
        name += keepsItsOwnByte(byte) ? QString(QLatin1Char(c)) : escapedByte(byte);
    }
    if (isWindowsDeviceName(name))
        name = escapedByte(name.at(0).toLatin1()) + name.mid(1);
    return name + QStringLiteral(".pref");
}

std::optional<PreferenceValue> PreferenceFile::read(TextForm textForm) const
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError::format(QStringLiteral("无法读取本地数据 “%1”: %2").arg(m_key, file.errorString()));
    // Room is left past the end so that the row parser reads a snapshot in place instead of
    // copying it first (parsed_rows.h).
    QByteArray content;
    content.reserve(file.size() + rowParserPadding);
    content.resize(file.size());
    const qint64 read = file.read(content.data(), content.size());
    if (read < 0 || file.error() != QFileDevice::NoError)
        throw AppError::format(QStringLiteral("无法读取本地数据 “%1”: %2").arg(m_key, file.errorString()));
    content.resize(read);

    if (content.startsWith(textHeader)) {
        if (textForm == TextForm::Utf8) {
            // Removing the header moves the start of the text; its bytes stay where they are.
            content.remove(0, textHeader.size());
            return Utf8Text{std::move(content)};
        }
        return QString::fromUtf8(content.constData() + textHeader.size(), content.size() - textHeader.size());
    }
    if (content.startsWith(listHeader)) {
        const auto document = QJsonDocument::fromJson(content.sliced(listHeader.size()));
        if (document.isArray()) {
            QStringList list;
            bool allTexts = true;
            for (const auto &item : document.array()) {
                allTexts = allTexts && item.isString();
                list.append(item.toString());
            }
            if (allTexts)
                return list;
        }
    }
    throw AppError::format(QStringLiteral("本地数据 “%1” 已损坏，无法读取 (%2)").arg(m_key, m_path));
}

void PreferenceFile::write(const PreferenceValue &value) const
{
    if (!QFileInfo::exists(m_directory) && !PrivateFiles::makeFolder(m_directory)) {
        throw AppError::format(QStringLiteral("无法保存本地数据 “%1”: 无法创建文件夹 %2").arg(m_key, m_directory));
    }
    // QSaveFile writes a temporary file beside the target, syncs it to disk on commit() and
    // renames it over the target; it never falls back to writing the target in place.
    QSaveFile file(m_path);
    const bool written =
        file.open(QIODevice::WriteOnly) && PrivateFiles::restrict(file) && writeValue(file, value) && file.commit();
    if (!written)
        throw AppError::format(QStringLiteral("无法保存本地数据 “%1”: %2").arg(m_key, file.errorString()));
}

void PreferenceFile::remove() const
{
    QFile file(m_path);
    if (file.exists() && !file.remove())
        throw AppError::format(QStringLiteral("无法删除本地数据 “%1”: %2").arg(m_key, file.errorString()));
}

void PreferenceFile::removeLeftovers(const QString &directory)
{
    // QSaveFile names its temporary file after the target plus a dot and six random characters.
    static const QRegularExpression leftover(QStringLiteral("^[a-z0-9_%]+\\.pref\\.[A-Za-z0-9]{6}$"));
    QDir folder(directory);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch())
            folder.remove(name);
    }
}
