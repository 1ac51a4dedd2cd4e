#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One "key = value" line of a settings file, with where it came from.
struct SettingsLine
{
    QString file;
    int number = 0;
    QString key;
    QString value;
    // Why the line is not a "key = value" line; empty for a well-formed one.
    QString problem;

    // "file:line", the place a problem with this line is reported at.
    QString place() const { return QStringLiteral("%1:%2").arg(file).arg(number); }
};

// Reads a settings file: UTF-8 text (a leading byte-order mark is allowed) of "key = value"
// lines; blank lines and lines starting with '#' are skipped; blanks around key and value are
// dropped. A line without '=' or without a key comes with its problem set. A missing file gives
// no lines; a file that exists but cannot be read adds a "file: what is wrong" entry to problems.
QList<SettingsLine> readSettingsFile(const QString &path, QStringList &problems);
