#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Which column of a bank's CSV holds what, by position in the header; -1 for none. A row needs
// a date and either one signed amount or a pair of out/in columns.
struct ColumnMapping
{
    int date = -1; // the date, or the date and time
    int time = -1; // a separate time of day, when the bank writes one
    int amount = -1; // one amount: below zero (minus or parentheses) for money going out
    int debit = -1; // or two: money going out …
    int credit = -1; // … and money coming in
    int type = -1; // a 收/支 or 借/贷 column that decides the direction of `amount`
    int note = -1;
    int counterparty = -1;
    int account = -1; // the card or account a row belongs to, when the file names it

    // The fields by the keys of the stored form ("date", "time", "amount", "debit", "credit",
    // "type", "note", "counterparty", "account"), in that order.
    static QStringList fieldKeys();
    // The column of a field, -1 for none or an unknown key.
    int column(const QString &key) const;
    // Sets the column of a field (-1 for none); an unknown key changes nothing.
    void setColumn(const QString &key, int column);

    // What the user still has to choose, as a message; nothing when the mapping can be read.
    std::optional<QString> missingChoice() const;

    QJsonObject toJson() const;
    // Unknown or negative positions read as -1.
    static ColumnMapping fromJson(const QJsonObject &json);

    // A first guess from the header's names ("交易日期", "金额", "借方发生额", "摘要", …).
    static ColumnMapping guess(const QStringList &header);

    friend bool operator==(const ColumnMapping &, const ColumnMapping &) = default;
};
