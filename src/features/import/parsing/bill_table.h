#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One record of a bill file: a CSV record or a sheet row, its cells trimmed of blanks and tabs.
struct SourceRecord
{
    int line = 0; // where the record starts (1-based): a text line, or a sheet's row number
    QStringList cells;

    // The cell at `column`, empty when the record is shorter.
    QString cell(int column) const { return column >= 0 && column < cells.size() ? cells.at(column) : QString(); }
    // Cells with text in them.
    int filledCells() const;
};

// The records of a bill file as read, before its format is known.
struct BillTable
{
    QString fileName;
    QString encoding; // "UTF-8", "UTF-8 BOM", "GB18030", "UTF-16LE", "UTF-16BE"
    bool fromSpreadsheet = false; // an .xlsx sheet: dates may be spreadsheet day numbers
    QList<SourceRecord> records;
};
