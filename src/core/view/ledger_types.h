#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The transaction types for QML, from the one table in TransactionTypes: a list of
// {type, word, icon} for expense, income and transfer, in the order screens offer them.
class LedgerTypes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    using QObject::QObject;

    QVariantList entries() const;
};
