#include "features/import/models/import_choices.h"

#include <QJsonValue>

QString ImportChoices::categoryKey(const QString &type, const QString &sourceCategory)
{
    return type + u'/' + sourceCategory;
}

QString ImportChoices::headerKey(const QStringList &header)
{
    return header.join(u',');
}

QJsonObject ImportChoices::toJson() const
{
    QJsonObject accountsJson;
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
        accountsJson.insert(it.key(), it.value());
    QJsonObject categoriesJson;
    for (auto it = categories.cbegin(); it != categories.cend(); ++it)
        categoriesJson.insert(it.key(), it.value());
    QJsonObject columnsJson;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        columnsJson.insert(it.key(), it.value().toJson());
    return {{QStringLiteral("accounts"), accountsJson},
            {QStringLiteral("categories"), categoriesJson},
            {QStringLiteral("columns"), columnsJson}};
}

ImportChoices ImportChoices::fromJson(const QJsonObject &json)
{
    ImportChoices choices;
    const QJsonObject accountsJson = json.value(QStringLiteral("accounts")).toObject();
    for (auto it = accountsJson.begin(); it != accountsJson.end(); ++it) {
        if (it.value().isDouble())
            choices.accounts.insert(it.key(), it.value().toInteger());
    }
    const QJsonObject categoriesJson = json.value(QStringLiteral("categories")).toObject();
    for (auto it = categoriesJson.begin(); it != categoriesJson.end(); ++it) {
        if (it.value().isString())
            choices.categories.insert(it.key(), it.value().toString());
    }
    const QJsonObject columnsJson = json.value(QStringLiteral("columns")).toObject();
    for (auto it = columnsJson.begin(); it != columnsJson.end(); ++it) {
        if (it.value().isObject())
            choices.columns.insert(it.key(), ColumnMapping::fromJson(it.value().toObject()));
    }
    return choices;
}
