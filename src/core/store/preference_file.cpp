#include "core/store/preference_file.h"

#include "core/errors/app_error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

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
    static const QStringList fixed = {QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"), QStringLiteral("nul")};
    if (fixed.contains(name))
        return true;
    return name.size() == 4 && (name.startsWith(QStringLiteral("com")) || name.startsWith(QStringLiteral("lpt")))
        && name.at(3).isDigit();
}

QString escapedByte(uchar byte)
{
    return QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QByteArray encode(const PreferenceValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return textHeader + text->toUtf8();
    const auto &list = std::get<QStringList>(value);
    return listHeader
        + QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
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

std::optional<PreferenceValue> PreferenceFile::read() const
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError::format(QStringLiteral("无法读取本地数据 “%1”: %2").arg(m_key, file.errorString()));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError::format(QStringLiteral("无法读取本地数据 “%1”: %2").arg(m_key, file.errorString()));

    if (content.startsWith(textHeader)) {
        return QString::fromUtf8(content.constData() + textHeader.size(),
                                 content.size() - textHeader.size());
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
    if (!QDir().mkpath(m_directory)) {
        throw AppError::format(
            QStringLiteral("无法保存本地数据 “%1”: 无法创建文件夹 %2").arg(m_key, m_directory));
    }
    const QByteArray content = encode(value);
    // QSaveFile writes a temporary file beside the target, syncs it to disk on commit() and
    // renames it over the target; it never falls back to writing the target in place.
    QSaveFile file(m_path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
        && file.commit();
    if (!written)
        throw AppError::format(QStringLiteral("无法保存本地数据 “%1”: %2").arg(m_key, file.errorString()));
}

void PreferenceFile::remove() const
{
    QFile file(m_path);
    if (file.exists() && !file.remove())
        throw AppError::format(QStringLiteral("无法删除本地数据 “%1”: %2").arg(m_key, file.errorString()));
}
