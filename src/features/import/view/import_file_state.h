#pragma once

#include "features/import/models/import_choices.h"
#include "features/import/parsing/bill_reader.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The bill file of the import screen: its name, its format and encoding, and for a bank's CSV
// of no known layout which column holds what (the column stage). Reading it is a step of its
// own, so that the screen shows a file only once everything it needs has come.
class ImportFileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the import screen's state.")
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
    // The column stage.
    Q_PROPERTY(QStringList columnNames READ columnNames NOTIFY changed)
    Q_PROPERTY(QVariantList sampleRows READ sampleRows NOTIFY changed)
    Q_PROPERTY(QVariantList columnFields READ columnFields NOTIFY changed)
    Q_PROPERTY(QString columnProblem READ columnProblem NOTIFY changed)

public:
    // A file read and its layout recognised.
    struct Bill
    {
        BillTable table;
        BillReader::Layout layout;
    };

    using QObject::QObject;

    // Reads a file off the interface thread and recognises its layout; throws AppError when
    // it does not read or is no bill.
    static QCoro::Task<Bill> read(QString path);

    // Shows a file read; a bank's CSV starts with the columns remembered for its header, or
    // the guessed ones.
    void show(Bill bill, const ImportChoices &remembered);
    void clear();

    bool hasTable() const { return m_table.has_value(); }
    // A bank's CSV: its columns are chosen by hand.
    bool needsColumns() const;
    // The key its columns are remembered by (a CSV's header).
    QString headerKey() const;
    const ColumnMapping &mapping() const { return m_mapping; }
    // The rows of the file under the chosen columns, parsed off the interface thread.
    QCoro::Task<ParsedBill> parse() const;

    QString fileName() const;
    QString sourceText() const;
    QStringList columnNames() const;
    QVariantList sampleRows() const;
    QVariantList columnFields() const;
    QString columnProblem() const;

    // The column (-1 for none) of a field ("date", "amount", …).
    Q_INVOKABLE void chooseColumn(const QString &field, int column);

Q_SIGNALS:
    void changed();

private:
    std::optional<BillTable> m_table;
    BillReader::Layout m_layout;
    ColumnMapping m_mapping;
};
