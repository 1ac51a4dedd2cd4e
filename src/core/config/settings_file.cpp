#include "core/config/settings_file.h"

#include <QFile>
#include <QFileInfo>

QList<SettingsLine> readSettingsFile(const QString &path, QStringList &problems)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems.append(QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<SettingsLine> lines;
    int number = 0;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        SettingsLine entry{path, number};
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            entry.problem = QStringLiteral("expected \"key = value\"");
        } else {
            entry.key = line.left(equals).trimmed();
            entry.value = line.mid(equals + 1).trimmed();
            if (entry.key.isEmpty())
                entry.problem = QStringLiteral("a key is missing before '='");
        }
        lines.append(entry);
    }
    return lines;
}
