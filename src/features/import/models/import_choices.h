#pragma once

#include "features/import/models/column_mapping.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

// What the user chose while importing, remembered for the next file: the account each payment
// method or account name goes to, the category each source category of a type becomes, and
// the column mapping of each bank header line.
struct ImportChoices
{
    QHash<QString, qint64> accounts; // source method → account id
    QHash<QString, QString> categories; // categoryKey() → the program's category
    QHash<QString, ColumnMapping> columns; // headerKey() → mapping

    // A source category is remembered per type: 转账 may be an expense in one row and an
    // income in another.
    static QString categoryKey(const QString &type, const QString &sourceCategory);
    static QString headerKey(const QStringList &header);

    QJsonObject toJson() const;
    // Entries of the wrong kind are left out.
    static ImportChoices fromJson(const QJsonObject &json);
};
