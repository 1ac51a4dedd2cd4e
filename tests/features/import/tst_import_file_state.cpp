/*
 * Runs sample bills and small temporary files through ImportFileState, from reading to parsing.
 * The static read() gives either a Bill or an AppError; show() takes the Bill together with the
 * remembered choices, and the names, columns and sample rows can be asked for after that. For a
 * bank's CSV, chooseColumn() then changes the mapping that parse() works with. The samples come
 * from a directory set by the build, and the failing files are written by the test itself.
 */
#include "await_result.h"

#include "features/import/view/import_file_state.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// IMPORT_TEST_DATA has to expand to a string literal, since QStringLiteral accepts nothing else.
const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);

// Reads a sample that is expected to be good and moves the Bill out of the result.
ImportFileState::Bill readBill(const QString &path)
{
    auto result = awaitResult(ImportFileState::read(path));
    // QVERIFY cannot be used here: on failure it returns without a value, and this function must
    // return a Bill. qFatal ends the whole test program instead.
    if (const AppError *error = std::get_if<AppError>(&result))
        qFatal("%s does not read: %s", qPrintable(path), qPrintable(error->message()));
    return std::get<ImportFileState::Bill>(std::move(result));
}

// The value of one field of the column stage ("column", "label") by its key.
QVariant fieldValue(const ImportFileState &file, const QString &key, const QString &name)
{
    for (const QVariant &field : file.columnFields()) {
        if (field.toMap().value(QStringLiteral("key")).toString() == key)
            return field.toMap().value(name);
    }
    // An unknown key gives an invalid QVariant, whose toInt() is 0. The tests below compare
    // columns with 1, 3 and -1, so a missing field cannot pass for a right one.
    return {};
}

} // namespace

class TestImportFileState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each sample file as the screen names it; only a bank's CSV asks for its columns, with
    // its header (a nameless column by its place) and the first rows that hold anything.
    void showsEachFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sourceText");
        QTest::addColumn<QStringList>("columnNames");
        QTest::addColumn<int>("sampleRows");

        // QTest stores a plain literal as a QString read from UTF-8, so these texts need no
        // QStringLiteral.
        QTest::newRow("Alipay") << "alipay_gb18030.csv"
                                << "支付宝账单 · GB18030" << QStringList() << 0;
        QTest::newRow("WeChat CSV") << "wechat_utf8.csv"
                                    << "微信支付账单 · UTF-8" << QStringList() << 0;
        QTest::newRow("WeChat workbook") << "wechat.xlsx"
                                         << "微信支付账单 · UTF-8" << QStringList() << 0;
        QTest::newRow("our export") << "pennyloft_export.csv"
                                    << "Pennyloft 导出账单 · UTF-8 BOM" << QStringList() << 0;
        // The placeholder name counts from one: the column with index 4 is shown as 第 5 列.
        QTest::newRow("bank CSV, a nameless last column")
            << "bank_gb18030.csv"
            << "CSV账单 · GB18030" << QStringList{"记账日期", "交易金额", "摘要", "对方户名", "第 5 列"} << 3;
    }
    void showsEachFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, sourceText);
        QFETCH(QStringList, columnNames);
        QFETCH(int, sampleRows);

        ImportFileState state;
        // Attached before show(), so that its one signal is counted.
        QSignalSpy changed(&state, &ImportFileState::changed);
        state.show(readBill(dataDir + u'/' + file), ImportChoices());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(state.fileName(), file);
        QCOMPARE(state.sourceText(), sourceText);
        // An empty list of names in the data also means that the file needs no column stage.
        QCOMPARE(state.needsColumns(), !columnNames.isEmpty());
        QCOMPARE(state.columnNames(), columnNames);
        QCOMPARE(state.sampleRows().size(), sampleRows);
        // Each sample row has a cell for every column, the nameless one included: three rows of
        // five cells for the bank's CSV. For the other files the loop has nothing to check.
        for (const QVariant &sample : state.sampleRows())
            QCOMPARE(sample.toStringList().size(), columnNames.size());

        state.clear();
        QVERIFY(!state.hasTable());
        QVERIFY(!state.needsColumns());
        QVERIFY(state.fileName().isEmpty());
        QVERIFY(state.sourceText().isEmpty());
        QVERIFY(state.columnNames().isEmpty());
    }

    // A file that does not read, or reads as no bill, is an error with the file's name.
    void readFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty") << QByteArray() << "bill.csv：文件是空的";
        QTest::newRow("no table") << QByteArray("just a note\nand another\n")
                                  << "bill.csv：无法识别的文件格式：找不到账单的表头";
    }
    void readFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("bill.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers; read() opens the file by its name and could
        // otherwise find it empty.
        file.close();
        auto result = awaitResult(ImportFileState::read(file.fileName()));
        // Checked first because std::get throws when the result holds a Bill.
        QVERIFY(std::holds_alternative<AppError>(result));
        QCOMPARE(std::get<AppError>(result).message(), error);
    }

    // The columns of a bank's CSV: remembered ones win over the guess, a field without its
    // column is named as the problem, and the rows parse under the columns chosen.
    void columns()
    {
        const QString path = dataDir + QStringLiteral("/bank_gb18030.csv");
        ImportFileState guessed;
        guessed.show(readBill(path), ImportChoices());
        QVERIFY(guessed.columnProblem().isEmpty());
        // Columns count from zero: 交易金额 is the second name in the header, so it is column 1.
        QCOMPARE(fieldValue(guessed, QStringLiteral("amount"), QStringLiteral("column")).toInt(), 1);
        QCOMPARE(fieldValue(guessed, QStringLiteral("amount"), QStringLiteral("label")).toString(),
                 QStringLiteral("金额（负数为支出）"));
        QCOMPARE(guessed.columnFields().size(), ColumnMapping::fieldKeys().size());

        // The note and the counterparty the other way round.
        ColumnMapping mine = guessed.mapping();
        // In the header 摘要 is column 2 and 对方户名 is column 3. Swapping them gives a mapping that
        // differs from the guess, so the comparison below shows which of the two was used.
        mine.setColumn(QStringLiteral("note"), 3);
        mine.setColumn(QStringLiteral("counterparty"), 2);
        ImportChoices remembered;
        // Choices are kept under the header's key, not the file's name.
        remembered.columns.insert(guessed.headerKey(), mine);
        ImportFileState known;
        known.show(readBill(path), remembered);
        QCOMPARE(known.mapping(), mine);
        QCOMPARE(fieldValue(known, QStringLiteral("note"), QStringLiteral("column")).toInt(), 3);

        // Another header's choice is not this file's.
        ImportChoices other;
        other.columns.insert(QStringLiteral("日期,金额"), mine);
        ImportFileState stranger;
        stranger.show(readBill(path), other);
        // With no choice stored for its own header, the file falls back to the same guess as with
        // no choices at all.
        QCOMPARE(stranger.mapping(), guessed.mapping());

        QSignalSpy changed(&known, &ImportFileState::changed);
        // -1 means that no column is chosen for the field.
        known.chooseColumn(QStringLiteral("date"), -1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(fieldValue(known, QStringLiteral("date"), QStringLiteral("column")).toInt(), -1);
        QVERIFY(!known.columnProblem().isEmpty());
        // Gives the date its column back, because the parse below needs a mapping without a
        // problem.
        known.chooseColumn(QStringLiteral("date"), 0);
        QVERIFY(known.columnProblem().isEmpty());

        // The note and the counterparty are still swapped here, so the rows are read under the
        // remembered mapping and not the guess.
        auto parsed = awaitResult(known.parse());
        QVERIFY(std::holds_alternative<ParsedBill>(parsed));
        const ParsedBill &bill = std::get<ParsedBill>(parsed);
        QCOMPARE(bill.format, BillFormat::Csv);
        QVERIFY(!bill.rows.isEmpty());
        QCOMPARE(bill.rows.first().description(), QStringLiteral("房租 · 房东"));
    }
};

QTEST_GUILESS_MAIN(TestImportFileState)
#include "tst_import_file_state.moc"
