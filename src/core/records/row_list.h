#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>

// A table's rows in order, each held as its compact JSON text. A row's text takes about a
// quarter of the memory of the same row as a QJsonObject, which keeps its own copy of every key
// name, and the texts joined are the JSON array a snapshot stores. Copies share the texts.
class RowList
{
public:
    RowList() = default;
    explicit RowList(QList<QByteArray> texts)
        : m_texts(std::move(texts))
    {}
    // Implicit, as JsonRow is from QJsonObject, so that rows held as Qt JSON values are handed
    // on as they are. Each entry is written out once.
    RowList(const QJsonArray &rows);

    qsizetype size() const { return m_texts.size(); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    const QByteArray &text(qsizetype index) const { return m_texts.at(index); }
    const QList<QByteArray> &texts() const { return m_texts; }

    // One row read with Qt's parser; an empty object when the entry is not an object.
    QJsonObject object(qsizetype index) const;
    QJsonArray toJsonArray() const;
    // "[row,row,…]": the whole list as the text of one JSON array.
    QByteArray toJsonText() const;

    // A row's compact text as Qt writes it.
    static QByteArray textOf(const QJsonObject &row);

private:
    QList<QByteArray> m_texts;
};

Q_DECLARE_METATYPE(RowList)
